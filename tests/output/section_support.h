// Helpers of the section and renderer tests: a form built by hand with a customer table, and
// devices on a file (character cells) or a recording surface (pixels).
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "app/context.h"
#include "output/form_description.h"
#include "output/form_render.h"
#include "output/print_device.h"
#include "output/section_interpreter.h"
#include "output/settings.h"
#include "platform/bytestream.h"
#include "platform/gdi_recording.h"
#include "store/table.h"
#include "store/table_xml.h"
#include "tests/support/test_support.h"

namespace secttest {

// Fields: name (C 10), amount (N 8.2), active (L 1), count (N 5), code (C 6).
inline std::string customers(const std::string& records) {
  // The element names that record() writes must match the NAME entries here, so a new field means
  // a change in both functions and in fieldcount.
  return "<vtable name=\"cust\"><tabledesc name=\"c\" fieldcount=\"5\" labelsize=\"30\">"
         "<record><NAME>name</NAME><IDNO>1</IDNO><TYPE>C</TYPE><LEN>10</LEN><LABEL>n</LABEL></record>"
         "<record><NAME>amount</NAME><IDNO>2</IDNO><TYPE>N</TYPE><LEN>8.2</LEN><LABEL>a</LABEL></record>"
         "<record><NAME>active</NAME><IDNO>3</IDNO><TYPE>L</TYPE><LEN>1</LEN><LABEL>f</LABEL></record>"
         "<record><NAME>count</NAME><IDNO>4</IDNO><TYPE>N</TYPE><LEN>5</LEN><LABEL>c</LABEL></record>"
         "<record><NAME>code</NAME><IDNO>5</IDNO><TYPE>C</TYPE><LEN>6</LEN><LABEL>k</LABEL></record>"
         "</tabledesc><tabledata name=\"c\" recordcount=\"9\">" +
         records + "</tabledata></vtable>";
}

// The texts go into the XML as they are, so they must not contain characters such as < or &. The
// amount is passed as text to let a test choose its exact digits, such as "-0.125".
inline std::string record(const std::string& name, const std::string& amount, int active, int count,
                          const std::string& code = "") {
  return "<record><name>" + name + "</name><amount>" + amount + "</amount><active>" + std::to_string(active) +
         "</active><count>" + std::to_string(count) + "</count><code>" + code + "</code></record>";
}

// An item of a one- or two-character type at row y and column x.
inline output::FormItem item(const char* type, int y, int x, std::string text = {}, std::string field = {}) {
  output::FormItem it;
  // An empty type must not have its second character read, as that lies past the terminator. For a
  // type of one letter the terminator itself serves as the second code.
  it.type = output::form_type_code(type[0], type[0] ? type[1] : 0);
  it.y = y;
  it.x = x;
  it.text = std::move(text);
  if (!field.empty()) {
    // "cust.amount" becomes table "cust" and field "amount". Without a dot, find gives npos and
    // npos + 1 wraps to 0, so both names would be the whole text.
    size_t dot = field.find('.');
    it.table_name = field.substr(0, dot);
    it.field_name = field.substr(dot + 1);
    it.has_field = 1;
  }
  return it;
}

// A test adds its sections, attaches a file or a surface, calls run_main and then reads output()
// or the recorded lines. Form, table and device are members, so GoogleTest gives every test new
// ones.
class FormFixture : public testing::Test {
 protected:
  void SetUp() override {
    load_customers(record("Anna", "12.50", 1, 3, "X1") + record("anna", "0", 0, 0));
    device_.form = form_handle_;
    device_.printer.conversion = core::app().char_tables[0];
    device_.open = 1;
    device_.page_number = 1;
    device_.divisor = 1;
    output::fr_install_hooks();
  }
  // The device is a member and outlives this call, so what it took from the form is dropped here,
  // and the hooks set in SetUp are removed.
  void TearDown() override {
    device_.form = nullptr;
    device_.current_item = nullptr;
    device_.barcode_queue.clear();
    output::vprn_set_form_hooks({});
  }
  // Can be called again in mid-test to swap the records. The form's file entry holds the table
  // handle, so it has to be replaced together with the table, or it would keep the closed one.
  void load_customers(const std::string& records) {
    if (cust_) store::tb_close(cust_);
    cust_ = store::tb_fromxml("cust", customers(records));
    ASSERT_NE(cust_, nullptr);
    // Conditions and fields read the current record, so the table must stand on one before a run.
    EXPECT_EQ(store::tb_first(cust_), store::TbResult::kOk);
    form_.files.clear();
    form_.files.push_back({0, "cust", cust_});
  }
  output::FormSection& section(const std::string& name, std::vector<output::FormItem> items) {
    auto* s = new output::FormSection;
    s->name = name;
    s->items = std::move(items);
    // Takes the size from the section's own list, because the parameter has been moved from by
    // now.
    s->item_capacity = int(s->items.size());
    form_.sections.emplace_back(s);
    return *s;
  }
  // The device writes character cells to a file.
  void on_file(int rows = 0, int cols = 80) {
    // Opens the same path for overwriting, so a test that loops over cases starts each one with an
    // empty file.
    path_ = ctx_ / "out.txt";
    device_.kind = output::DeviceKind::kKindStream;
    device_.printer.flags = 2;
    output::vprn_attach_stream(device_, platform::bytestream_open(path_, platform::StreamMode::Overwrite));
    device_.paper.rows = rows;
    device_.paper.cols = cols;
    ASSERT_TRUE(device_.sink);
  }
  std::string output() {
    // After this the device has no file, so on_file must be called again before another run.
    output::vprn_detach(device_);  // closes the file
    return bmtest::read_file(path_);
  }
  // The device draws on a recording surface with cells of 20 x 40 pixels.
  platform::RecordingDC& on_surface(int rows = 80, int cols = 120, int dpi = 300) {
    device_.kind = output::DeviceKind::kKindGdi;
    device_.printer.flags = 0;
    auto dc = std::make_unique<platform::RecordingDC>(2480 * dpi / 300, 3508 * dpi / 300, dpi);
    // Taken before the move, since dc is empty afterwards. It is valid as long as the device keeps
    // the surface.
    platform::RecordingDC& r = *dc;
    output::vprn_attach_surface(device_, std::move(dc));
    // With these cells an item at row 10, column 10 starts at pixel 200,400.
    device_.char_width = 20;
    device_.line_height = 40;
    device_.horizontal_resolution = 2480 * dpi / 300;
    device_.vertical_resolution = 3508 * dpi / 300;
    device_.paper.rows = rows;
    device_.paper.cols = cols;
    return r;
  }
  void run_main(int expect = 0) {
    device_.paper.section_names[8] = "MAIN";
    EXPECT_EQ(result_code(output::sect_run(device_, 8)), expect);
  }

  bmtest::ScopedContext ctx_;
  // The form of the device, registered so that the device can name it.
  output::FormHandle form_handle_ = output::form_adopt(std::make_unique<output::FormDescription>());
  // Bound through the handle, so form_handle_ must stay declared above it: members are initialized
  // in the order of declaration.
  output::FormDescription& form_ = *form_get(form_handle_);
  store::TableHandle cust_ = nullptr;
  output::PrintDevice device_;
  std::string path_;
};

}  // namespace secttest
