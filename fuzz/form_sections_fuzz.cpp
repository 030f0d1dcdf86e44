// Fuzzes the printing of forms: any vformat text that reads is printed, section by section, on
// a printer drawn on (recorded) and on a character device, with a fixed data table. Every run
// ends, the position stack stays within its ten rows, and no item outlives its run.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/context.h"
#include "output/form_description.h"
#include "output/form_render.h"
#include "output/section_interpreter.h"
#include "platform/bytestream.h"
#include "platform/gdi_recording.h"
#include "store/table.h"
#include "store/table_xml.h"
#include "support/fuzz_support.h"

using namespace core;
using namespace store;
using namespace output;

namespace {

// Aborts instead of using assert, so a broken rule still stops the run when NDEBUG is defined.
void require(bool condition) {
  if (!condition) std::abort();
}

// The two records differ on purpose-relevant points: one has a set flag, a fraction and a code of
// 13 digits, the other a zero amount, a clear flag and a code with letters and a dash.
const char* kData =
    "<vtable name=\"data\"><tabledesc name=\"d\" fieldcount=\"4\" labelsize=\"24\">"
    "<record><NAME>name</NAME><IDNO>1</IDNO><TYPE>C</TYPE><LEN>20</LEN><LABEL>n</LABEL></record>"
    "<record><NAME>amount</NAME><IDNO>2</IDNO><TYPE>N</TYPE><LEN>10.2</LEN><LABEL>a</LABEL></record>"
    "<record><NAME>flag</NAME><IDNO>3</IDNO><TYPE>L</TYPE><LEN>1</LEN><LABEL>f</LABEL></record>"
    "<record><NAME>code</NAME><IDNO>4</IDNO><TYPE>C</TYPE><LEN>20</LEN><LABEL>c</LABEL></record>"
    "</tabledesc><tabledata name=\"d\" recordcount=\"2\">"
    "<record><name>Anna</name><amount>12.5</amount><flag>1</flag><code>4006381333931</code></record>"
    "<record><name>Bo</name><amount>0</amount><flag>0</flag><code>ABC-123</code></record>"
    "</tabledata></vtable>";

// Expects a device with its output attached and a handle that form_get resolves, since the result
// is dereferenced unchecked.
void print_all(PrintDevice& d, FormHandle handle) {
  const FormDescription& form = *form_get(handle);
  d.form = handle;
  d.open = 1;
  d.page_number = 1;
  d.printer.conversion = app().char_tables[0];
  d.paper.rows = 60;
  d.paper.cols = 80;
  d.paper.tmarg = 2;
  d.paper.bmarg = 2;
  // The grid fits the page set above: 2 x 40 columns fill the 80, and 2 x 20 rows take 40 of the
  // 60.
  d.paper.horznos = 2;
  d.paper.horzcols = 40;
  d.paper.vertnos = 2;
  d.paper.vertrows = 20;
  d.paper.section_names[0] = "HEAD";
  d.paper.section_names[3] = "FOOT";
  int runs = 0;
  for (const auto& s : form.sections) {
    // Bounds the work per input: with nine sections, runs reaches 9 and the loop ends before the
    // ninth is printed.
    if (++runs > 8) break;
    // sect_run takes a slot number, not a name, so slot 8 is refilled for each section.
    d.paper.section_names[8] = s->name;
    (void)sect_run(d, 8);
    // A depth of 10 is a full stack and still allowed.
    require(d.position_depth >= 0 && d.position_depth <= 10);
    require(d.current_item == nullptr);
    sect_endlabel(d, 0);
  }
  sect_endlabel(d, 1);
  // Must come before the form is unset and the queue cleared, while the queued bar codes are still
  // there to draw.
  fr_flush_barcodes(d);
  d.form = nullptr;
  d.barcode_queue.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Runs for every input, not once per process; the hooks and the data table are therefore set up
  // again after it.
  bmfuzz::fresh_context();
  fr_install_hooks();
  TableHandle t = tb_fromxml("data", kData);
  require(t != nullptr);
  (void)tb_first(t);
  std::string_view text(reinterpret_cast<const char*>(data), size);
  FormHandle h = form_load(nullptr, "fuzz", text);
  // Refused text gives no description, so printing and release are skipped, but the scratch folder
  // is still cleared.
  if (FormDescription* f = form_get(h)) {
    form_open_tables(*f);
    {
      // Each run has its own device, so no paper or position state passes from the first to the
      // second.
      PrintDevice d;
      d.kind = DeviceKind::kKindGdi;
      vprn_attach_surface(d, platform::make_recording_dc(2480, 3508, 300));
      d.horizontal_resolution = 2480;
      d.vertical_resolution = 3508;
      // At these sizes 80 columns take 1920 of the 2480 dots and 60 lines take 3000 of the 3508.
      d.char_width = 24;
      d.line_height = 50;
      // Needs the surface attached above; the objects are deleted again before the device leaves
      // scope.
      fr_make_objects(*f, *d.dc());
      print_all(d, h);
      fr_delete_objects(*f, d.dc());
    }
    {
      PrintDevice d;
      d.kind = DeviceKind::kKindStream;
      d.printer.flags = 2;
      vprn_attach_stream(d,
                         platform::bytestream_open(bmfuzz::scratch_dir() + "out.txt", platform::StreamMode::Overwrite));
      print_all(d, h);
      vprn_detach(d);
    }
    // Released only after both runs, which share the one description.
    form_release(h);
  }
  bmfuzz::clear_scratch();
  return 0;
}
