// bmtool preview: a form (vformat) or a code template merged with a data table and drawn to
// PNG or PDF pages as a job would print it, without a printer or a configuration.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/job_state.h"
#include "engine/template.h"
#include "job/vsys.h"
#include "output/form_render.h"
#include "output/paper_size.h"
#include "output/print_device.h"
#include "output/print_device_backends.h"
#include "output/section_interpreter.h"
#include "output/settings.h"
#include "platform/gdi.h"
#include "store/codecs.h"
#include "store/table.h"
#include "store/table_xml.h"
#include "tools/bmtool/bmtool.h"
#include "tools/bmtool/vtable_text.h"

using namespace core;
using namespace store;
using namespace engine;
using namespace output;
using namespace job;

namespace {

constexpr const char* kName = "PREVIEW";

int usage() {
  std::fprintf(stderr,
               "usage: bmtool preview FORM [VTABLE] -o OUT.png|OUT.pdf [--paper A4|LETTER|...|WxH]\n"
               "                      [--landscape] [--dpi N] [--record N] [--lang LL]\n");
  return 2;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "bmtool: %s\n", message.c_str());
  return 1;
}

struct Preview {
  std::string form_path, vtable_path, out, paper = "A4", language;
  bool landscape = false;
  int dpi = 150;
  int record = 0;  // 0: every record
  // The sheet as printed (after a landscape turn), in tenths of a millimetre, and the whole
  // millimetres of the paper the form is laid out on.
  int width = 0, length = 0;
  int cols = 0, rows = 0;
  bool pdf() const { return platform::is_pdf_target(out); }
  int pixels(int tenths) const { return int(((long long)tenths * dpi + 127) / 254); }
};

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// "A4", "LETTER" ... as the paper table names sizes, or "WxH" in millimetres.
bool sheet_of(Preview& p) {
  int w = 0, h = 0;
  char x = 0;
  if (std::sscanf(p.paper.c_str(), "%d%c%d", &w, &x, &h) == 3 && (x == 'x' || x == 'X') && w > 0 && h > 0 &&
      w <= 2000 && h <= 2000) {
    w *= 10;
    h *= 10;
  } else {
    PaperSetting named;
    named.name = p.paper;
    paper_sheet_size(named, &w, &h);
  }
  if (w <= 0 || h <= 0) return false;
  if (p.landscape) std::swap(w, h);
  p.width = w;
  p.length = h;
  p.cols = (w + 5) / 10;
  p.rows = (h + 5) / 10;
  return true;
}

// The element from "<tag" to "</tag>", or empty.
std::string element(const std::string& text, const std::string& tag) {
  size_t start = text.find("<" + tag);
  if (start == std::string::npos) return {};
  size_t end = text.find("</" + tag + ">", start);
  if (end == std::string::npos) return {};
  return text.substr(start, end + tag.size() + 3 - start);
}

// The files the pages went to: OUT, then OUT-2, OUT-3 ... for pictures.
void list_outputs(const Preview& p) {
  if (p.pdf()) {
    std::printf("%s\n", p.out.c_str());
    return;
  }
  std::string stem = p.out.substr(0, p.out.size() - 4);
  for (int page = 1;; ++page) {
    std::string name = page == 1 ? p.out : stem + "-" + std::to_string(page) + ".png";
    if (FILE* f = std::fopen(name.c_str(), "rb")) {
      std::fclose(f);
      std::printf("%s\n", name.c_str());
    } else {
      break;
    }
  }
}

// A surface of the sheet: the PNG pictures or the PDF file.
std::unique_ptr<platform::DeviceContext> make_surface(const Preview& p) {
  if (!p.pdf()) return platform::make_image_dc(p.out, p.pixels(p.width), p.pixels(p.length), p.dpi);
  platform::PrinterTarget t;
  t.printer = p.out;
  t.paper_width = std::min(p.width, p.length);
  t.paper_length = std::max(p.width, p.length);
  t.landscape = p.width > p.length;
  return platform::make_printer_dc(t);
}

// The form printed as a job prints it: a device on a millimetre paper of the sheet, section
// "MAIN" once per record, each record a label of its own.
int preview_form(const Preview& p, const std::string& form_text, TableHandle data) {
  vprn_addfont("STD", "", nullptr);
  vprn_addprinter(kName, 0, "STD", printer_flags_compose(1, 0, 0, 0, 0, 0), 0, kName, "PDF", "");
  vprn_addpaper(kName, "F", kName, "STD", paper_flags_compose(kName, 1, 1, 0, 1));
  vprn_setpapersize(kName, p.cols, p.rows, 0);
  vprn_setpaperlabels(kName, 1, p.cols, 1, p.rows);
  // The sheet itself, not the whole millimetres of the paper (a Letter sheet is 215.9 wide).
  vprn_set_dc_factory([&p](const platform::PrinterTarget&) { return make_surface(p); });
  fr_install_hooks();
  std::string form_name = "preview";
  size_t at = form_text.find("name=\"");
  if (at != std::string::npos && at < form_text.find('>'))
    form_name = form_text.substr(at + 6, form_text.find('"', at + 6) - at - 6);
  int device = vprn_create(nullptr, kName, "", "", "", kDevFormText, form_name, "Brindlemarch Preview");
  if (!device) return fail("no preview device");
  vprn_setformtext(device, form_text);
  int rc = vprn_open(device);
  if (rc != 0) {
    vprn_destroy(device);
    vprn_set_dc_factory({});
    return fail(rc == kVprnNoForm ? "the form cannot be read" : "the preview cannot be drawn (" + p.out + ")");
  }
  auto print_record = [device]() {
    constexpr int kMain = int(SectionSlot::kMain);
    vprn_setsection(device, kMain, "MAIN", "");
    vprn_runsection(device, kMain);
    vprn_endlabel(device);
  };
  int printed = 0, index = 0;
  if (!data || tb_first(data) != TbResult::kOk) {
    print_record();
    ++printed;
  } else {
    do {
      if (p.record == 0 || ++index == p.record) {
        print_record();
        ++printed;
      }
    } while ((p.record == 0 || index < p.record) && tb_next(data) == TbResult::kOk);
  }
  vprn_close(device);
  vprn_destroy(device);
  vprn_set_dc_factory({});
  if (printed == 0) return fail("no record " + std::to_string(p.record));
  return 0;
}

// A code template merged per record, its text drawn in lines of a fixed-pitch font, each
// record from a new page: what the label printer would be sent.
int preview_code(const Preview& p, const std::string& tpl, TableHandle data, const std::string& table_name) {
  if (!data) return fail("a code template needs a vtable");
  if (!vsys_build()) return fail("Could not create xml-sys-table");
  std::unique_ptr<platform::DeviceContext> dc = make_surface(p);
  if (!dc || !dc->start_doc("Brindlemarch Preview")) return fail("the preview cannot be drawn (" + p.out + ")");
  const int ppi = dc->device_caps(platform::DeviceCap::LogPixelsY);
  platform::LogicalFont font;
  font.face_name = "DejaVu Sans Mono";
  font.height = -(9 * ppi / 72);
  platform::GdiObject f = dc->create_font(font);
  if (f) dc->select_object(f);
  dc->set_bk_mode(platform::BkMode::Transparent);
  const int line = dc->text_metrics().height, margin = ppi / 4;
  const int bottom = dc->device_caps(platform::DeviceCap::VertRes) - margin;
  const size_t capacity = job_run().code_capacity;
  std::string out;
  int index = 0;
  for (TbResult rc = tb_first(data); rc == TbResult::kOk; rc = tb_next(data)) {
    if (p.record != 0 && ++index != p.record) continue;
    tpl_merge(table_name, p.language, tpl, out, capacity);
    dc->start_page();
    int y = margin;
    size_t start = 0;
    while (start <= out.size()) {
      size_t nl = out.find('\n', start);
      std::string text = out.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
      for (char& c : text)
        if (static_cast<unsigned char>(c) < 32) c = c == '\t' ? ' ' : '\0';
      std::erase(text, '\0');
      if (y + line > bottom) {
        dc->end_page();
        dc->start_page();
        y = margin;
      }
      dc->text_out(margin, y, text);
      y += line;
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
    dc->end_page();
    if (p.record != 0) break;
  }
  dc->end_doc();
  return 0;
}

}  // namespace

int bmtool_preview(const ToolOptions&, const std::vector<std::string>& args) {
  Preview p;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool more = i + 1 < args.size();
    if (a == "-o" && more)
      p.out = args[++i];
    else if (a == "--paper" && more)
      p.paper = args[++i];
    else if (a == "--dpi" && more)
      p.dpi = std::atoi(args[++i].c_str());
    else if (a == "--record" && more)
      p.record = std::atoi(args[++i].c_str());
    else if (a == "--lang" && more)
      p.language = args[++i];
    else if (a == "--landscape")
      p.landscape = true;
    else if (a.rfind("-", 0) == 0)
      return usage();
    else if (p.form_path.empty())
      p.form_path = a;
    else if (p.vtable_path.empty())
      p.vtable_path = a;
    else
      return usage();
  }
  if (p.form_path.empty() || p.out.empty() || p.dpi < 10 || p.dpi > 1200 || p.record < 0) return usage();
  if (!ends_with(p.out, ".png") && !p.pdf()) return fail("the output must end in .png or .pdf");
  if (!sheet_of(p)) return fail("unknown paper " + p.paper);
  // A printer's port is a logical path (a bare name lies in the data directory): the output
  // is named in full.
  std::error_code ec;
  p.out = std::filesystem::absolute(p.out, ec).string();

  std::string text, xml, vtable, table_name;
  if (!read_bytes(p.form_path, text)) return fail("cannot read " + p.form_path);
  if (!p.vtable_path.empty() && !read_bytes(p.vtable_path, xml)) return fail("cannot read " + p.vtable_path);
  // The data comes from the vtable file, else from a vtable in the form's own file (a job).
  TableHandle data = nullptr;
  if (find_vtable(p.vtable_path.empty() ? text : xml, vtable, table_name)) {
    data = tb_fromxml(table_name, vtable);
    if (!data) return fail("Could not create xmltable");
  } else if (!p.vtable_path.empty()) {
    return fail("no vtable element in " + p.vtable_path);
  }

  int rc;
  std::string form = element(text, "vformat");
  if (form.empty() && text.find("<vformat") != std::string::npos) return fail("the form has no end (</vformat>)");
  if (!form.empty()) {
    rc = preview_form(p, form, data);
  } else {
    // A code template: the content of a vformcode element, else the whole file.
    std::string tpl = element(text, "vformcode");
    if (!tpl.empty()) {
      size_t open_end = tpl.find('>');
      tpl = entity_decode(tpl.substr(open_end + 1, tpl.size() - open_end - 1 - std::string("</vformcode>").size()));
    } else {
      tpl = text;
    }
    rc = preview_code(p, tpl, data, table_name);
  }
  if (rc == 0) list_outputs(p);
  return rc;
}
