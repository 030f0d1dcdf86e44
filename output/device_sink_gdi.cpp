// The sink of a printer drawn on: its surface (a queue, or a PDF file), the device font and
// the cell metrics, its pages, and the end of its document.
#include <cstdlib>
#include <utility>

#include "app/logical_dirs.h"
#include "output/paper_size.h"
#include "output/print_device_backends.h"
#include "output/print_device_internal.h"

using namespace core;

namespace output {

namespace {

// MulDiv: a * b / c rounded, -1 for a zero divisor.
int mul_div(int a, int b, int c) {
  if (c == 0) return -1;
  long long p = (long long)a * b;
  long long q = p >= 0 ? (p + std::llabs(c) / 2) / c : (p - std::llabs(c) / 2) / c;
  return int(q);
}

// The cell metrics of the device: from the device font, or millimetres on a millimetre paper.
void set_cell_metrics(PrintDevice& d, platform::DeviceContext& dc) {
  platform::TextMetrics tm = dc.text_metrics();
  d.line_height = tm.height + tm.external_leading;
  d.char_width = tm.ave_char_width;
  d.horizontal_resolution = dc.device_caps(platform::DeviceCap::HorzRes);
  d.vertical_resolution = dc.device_caps(platform::DeviceCap::VertRes);
  d.divisor = 1;

  PaperSetting& paper = d.paper;
  if ((paper.flags & kPaModeMask) == kPaModeMillimetre) {
    // A column or a row is one millimetre.
    d.label_shift = 0;
    d.divisor = 1000;
    int wmm = dc.device_caps(platform::DeviceCap::HorzSize);
    int hmm = dc.device_caps(platform::DeviceCap::VertSize);
    if (wmm > 0) d.char_width = mul_div(d.horizontal_resolution, 1000, wmm);
    if (hmm > 0) d.line_height = mul_div(d.vertical_resolution, 1000, hmm);
  } else {
    d.label_shift =
        dc.device_caps(paper.orient != 0 ? platform::DeviceCap::PhysicalOffsetY : platform::DeviceCap::PhysicalOffsetX);
    // A font without an average width or a fixed width of no columns leaves the other value
    // as it stands instead of dividing by zero.
    if (paper.flags & kPaColsFromFont) {
      if (d.char_width > 0) paper.cols = d.horizontal_resolution / d.char_width;
    } else if (paper.cols > 0) {
      d.char_width = d.horizontal_resolution / paper.cols;
    }
    if (paper.flags & kPaFixHeight) {
      d.line_height = paper.rows > 0 ? d.vertical_resolution / paper.rows : 1;
    } else if (d.line_height > 0) {
      paper.rows = d.vertical_resolution / d.line_height;
    }
  }
}

class GdiSink : public DeviceSink {
 public:
  explicit GdiSink(std::unique_ptr<platform::DeviceContext> dc) : dc_(std::move(dc)) {}

  bool open(PrintDevice& d) override {
    std::string queue;
    if (!device_choose_queue(d, queue)) return false;
    platform::PrinterTarget target;
    // A port that is a PDF file path makes the printer a PDF file.
    if (platform::is_pdf_target(d.printer.port))
      target.printer = path_resolve(d.printer.port);
    else
      target.printer = queue;
    target.landscape = d.paper.orient != 0;
    target.copies = d.copies;
    int w = 0, l = 0;
    if (platform::is_pdf_target(target.printer)) {
      // A PDF file has no paper of its own: it takes the paper's size, as a queue has its own.
      paper_sheet_size(d.paper, &w, &l);
      // The surface takes every sheet portrait: a label wider than long is a turned one.
      if (w > l) {
        std::swap(w, l);
        target.landscape = !target.landscape;
      }
      target.append = pdf_target_append(target.printer, (d.printer.flags & kPrOverwrite) == 0);
    } else if (!target.printer.empty()) {
      backend_paper_size(target.printer, &w, &l);
    }
    target.paper_width = w;
    target.paper_length = l;
    d.paper_width = target.paper_width > 0 ? target.paper_width : 2100;
    d.paper_length = target.paper_length > 0 ? target.paper_length : 2970;
    if (target.landscape) std::swap(d.paper_width, d.paper_length);
    dc_ = backend_make_dc(target);
    if (!dc_) return false;
    platform::DeviceContext& dc = *dc_;

    // Device font: the point size at the device's pixels per inch.
    platform::LogicalFont lf = d.font.font;
    lf.height = -mul_div(d.font.point_size, dc.device_caps(platform::DeviceCap::LogPixelsY), 72);
    font_ = dc.create_font(lf);
    previous_font_ = font_ ? dc.select_object(font_) : 0;

    set_cell_metrics(d, dc);
    if (!dc.start_doc(d.document_name)) {
      drop();
      return false;
    }
    return true;
  }

  bool write(PrintDevice& d, std::string_view bytes) override {
    device_draw_text(d, bytes, false);
    return true;
  }

  // The page begun gets its bar codes and goes out; then the document ends.
  void close(PrintDevice& d) override {
    if (!dc_) return;
    if (d.page_started) {
      if (auto draw = vprn_form_hooks().draw_barcodes) draw(d);
      dc_->end_page();
    }
    dc_->end_doc();
  }

  bool drop() override {
    if (dc_) {
      if (previous_font_) dc_->select_object(previous_font_);
      if (font_) dc_->delete_object(font_);
      dc_.reset();
    }
    font_ = previous_font_ = 0;
    return true;
  }

  platform::DeviceContext* surface() const override { return dc_.get(); }
  platform::GdiObject font() const override { return font_; }
  void start_page() override {
    if (dc_) dc_->start_page();
  }
  void end_page() override {
    if (!dc_) return;
    dc_->end_page();
    if (font_) dc_->select_object(font_);
  }

 private:
  std::unique_ptr<platform::DeviceContext> dc_;
  platform::GdiObject font_ = 0;
  platform::GdiObject previous_font_ = 0;
};

}  // namespace

std::unique_ptr<DeviceSink> make_gdi_sink(std::unique_ptr<platform::DeviceContext> dc) {
  return std::make_unique<GdiSink>(std::move(dc));
}

}  // namespace output
