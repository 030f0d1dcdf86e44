// The character-cell page of a device: the raw write through its sink, new line, new page,
// move to, texts, XML elements, init and exit strings and file copies.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/logical_dirs.h"
#include "output/print_device.h"
#include "output/print_device_internal.h"
#include "output/settings_convert.h"
#include "store/vfh.h"

using namespace store;

namespace output {

namespace {

// The column moves on by what was written; a form may place text at the end of the int
// range, so the column stops there instead of overflowing.
void advance_column(PrintDevice& d, size_t n) {
  int64_t next = int64_t(d.column) + int64_t(n);
  d.column = next > INT_MAX ? INT_MAX : int(next);
}

// Text of a bar-code item goes to the bar-code renderer (drawn at once in a cell of a
// printer drawn on, else queued at the current cell); true when it was taken.
bool to_barcode(PrintDevice& d, std::string_view text, bool in_cell) {
  if (!d.current_item) return false;
  const PrintDeviceFormHooks& hooks = vprn_form_hooks();
  return hooks.barcode_text && hooks.barcode_text(d, text, in_cell);
}

// The page of a printer drawn on ends with its bar codes.
void end_drawn_page(PrintDevice& d) {
  if (auto draw = vprn_form_hooks().draw_barcodes) draw(d);
  if (d.sink) d.sink->end_page();
}

void convert_into(const PrintDevice& d, std::string_view bytes, std::string& out) {
  out.assign(bytes.data(), bytes.size());
  printer_convert(d.printer, out.data(), out.data(), out.size());
}

}  // namespace

void device_draw_text(PrintDevice& d, std::string_view text, bool in_cell) {
  platform::DeviceContext* dc = d.dc();
  if (!dc || text.empty()) return;
  if (d.current_item) {
    const PrintDeviceFormHooks& hooks = vprn_form_hooks();
    if (hooks.draw_item_text && hooks.draw_item_text(d, text, in_cell)) return;
  }
  int divisor = d.divisor > 0 ? d.divisor : 1;
  int x = int((long long)d.column * d.char_width / divisor);
  int y = int((long long)d.row * d.line_height / divisor);
  dc->text_out(x, y, std::string(text));
}

void vprn_rawwrite(PrintDevice& d, std::string_view bytes) {
  if (bytes.empty()) return;
  if (d.sink && !d.sink->write(d, bytes)) d.write_failed = true;
}

void vprn_drawlines(PrintDevice& d, std::string_view text) {
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\n' && text[i] != '\f') continue;
    std::string_view line = text.substr(start, i - start);
    if (!line.empty() && line.back() == '\r') line = line.substr(0, line.size() - 1);
    if (!line.empty()) {
      vprn_beginpage(d);
      device_draw_text(d, line, false);
      advance_column(d, line.size());
    }
    if (i < text.size()) {
      if (text[i] == '\n')
        vprn_newline(d, d.printer.flags);
      else
        vprn_newpage(d);
    }
    start = i + 1;
  }
}

void vprn_beginpage(PrintDevice& d) {
  if (d.page_started) return;
  d.page_started = 1;
  if (d.sink) d.sink->start_page();
}

void vprn_newline(PrintDevice& d, uint32_t flags) {
  vprn_beginpage(d);
  if (d.traits().draws) {
    if (auto draw = vprn_form_hooks().draw_barcodes) draw(d);
  } else {
    bool crlf = (flags & kPrLineFeedCrLf) != 0, none = (flags & kPrLineFeedNone) != 0;
    if (crlf && !none)
      vprn_rawwrite(d, "\r\n");
    else if (none && !crlf)
      ;
    else
      vprn_rawwrite(d, "\n");
  }
  d.row += 1;
  d.column = 0;
  if (d.paper.rows > 0 && d.row >= d.paper.rows) {
    if (d.sink) d.sink->end_page();
    d.page_number += 1;
    d.row = 0;
    d.column = 0;
    d.page_started = 0;
  }
}

void vprn_newpage(PrintDevice& d) {
  vprn_beginpage(d);
  if (d.traits().draws) {
    end_drawn_page(d);
  } else if (d.traits().feeds_pages) {
    if (d.printer.flags & kPrFormFeedLines) {
      for (int r = d.row; r < d.paper.rows; ++r) vprn_rawwrite(d, "\n");
    } else if (!(d.printer.flags & kPrFormFeedNone)) {
      vprn_rawwrite(d, "\f");
    }
  }
  d.page_number += 1;
  d.row = 0;
  d.column = 0;
  d.page_started = 0;
}

void vprn_moveto(PrintDevice& d, int row, int column) {
  vprn_beginpage(d);
  if (d.paper.rows > 0 && d.paper.rows < row) row = d.paper.rows;
  // Endless paper has no last row; a row from a form far below any page would otherwise send
  // billions of line feeds.
  constexpr int kLongestPage = 32767;
  if (row > kLongestPage) row = kLongestPage;
  while (d.row < row) {
    vprn_newline(d, d.printer.flags);
    if (d.row == 0) break;  // wrapped to a new page: that was the last step
  }
  if (d.traits().draws) {
    d.column = column;
  } else if (d.traits().blank_columns()) {
    // One blank per column; a column from a form far beyond any line would otherwise
    // send gigabytes of blanks.
    constexpr int kWidestLine = 32767;
    if (column > kWidestLine) column = kWidestLine;
    while (d.column < column) vprn_putconverted(d, " ");
  }
}

void vprn_puttext(PrintDevice& d, std::string_view bytes) {
  vprn_beginpage(d);
  if (!to_barcode(d, bytes, false)) vprn_rawwrite(d, bytes);
  advance_column(d, bytes.size());
}

void vprn_putconverted(PrintDevice& d, std::string_view bytes, std::string* out) {
  vprn_beginpage(d);
  std::string scratch;
  std::string& buf = out ? *out : scratch;
  convert_into(d, bytes, buf);
  if (!to_barcode(d, buf, false)) vprn_rawwrite(d, buf);
  advance_column(d, bytes.size());
}

void vprn_putconvertedcell(PrintDevice& d, std::string_view bytes, std::string* out) {
  vprn_beginpage(d);
  std::string scratch;
  std::string& buf = out ? *out : scratch;
  convert_into(d, bytes, buf);
  if (to_barcode(d, buf, d.traits().draws)) return;
  if (d.traits().draws)
    device_draw_text(d, buf, true);
  else
    vprn_rawwrite(d, buf);
}

OutputResult vprn_putelement(PrintDevice& d, std::string_view tag, int convert, std::string_view bytes,
                             std::string* out) {
  if (!d.traits().elements) return OutputResult::kOk;
  if (tag.empty()) return OutputResult::kRefused;
  std::string scratch;
  std::string& buf = out ? *out : scratch;
  if (convert)
    convert_into(d, bytes, buf);
  else
    buf.assign(bytes.data(), bytes.size());
  std::string t(tag);
  vprn_rawwrite(d, "<" + t + ">");
  vprn_rawwrite(d, buf);
  vprn_rawwrite(d, "</" + t + ">\n");
  advance_column(d, bytes.size() + 2 * tag.size() + 6);
  return OutputResult::kOk;
}

void vprn_putboundary(PrintDevice& d, bool closing, std::string_view tag) {
  if (!d.traits().elements) return;
  vprn_rawwrite(d, (closing ? "</" : "<") + std::string(tag) + ">\n");
}

std::string vprn_decodecodes(std::string_view codes) {
  std::string out;
  for (size_t i = 0; i < codes.size(); ++i) {
    char c = codes[i];
    if (c == '@' || c == '\\' || c == '^') {
      // A trailing caret ends the text; a trailing quote has nothing to quote and stands for
      // itself, so that "^[@" sends escape and an at sign (the usual printer reset).
      if (i + 1 >= codes.size()) {
        if (c != '^') out.push_back(c);
        break;
      }
      char next = codes[++i];
      out.push_back(c == '^' ? char(next & 0x1F) : next);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

void vprn_sendcodes(PrintDevice& d, std::string_view codes) {
  if (codes.empty()) return;
  if (!d.traits().takes_codes) return;
  if (codes.size() >= 2 && codes[0] == '>' && (codes[1] == 'B' || codes[1] == 'T' || codes[1] == 'M')) {
    if (codes[1] == 'M') return;
    std::string_view file = codes.substr(2);
    while (!file.empty() && file.front() == ' ') file.remove_prefix(1);
    (void)vprn_copyfile(d, file, codes[1] == 'B', true);  // a missing file sends nothing
    return;
  }
  int column = d.column;
  vprn_rawwrite(d, vprn_decodecodes(codes));
  d.column = column;
}

OutputResult vprn_copyfile(PrintDevice& d, std::string_view path, bool binary, bool convert) {
  if (!d.traits().takes_raw_bytes) return OutputResult::kOk;
  int column = d.column;
  // The file layer gives up one of its reserve descriptors for the open and takes it back.
  VfhFile fh(path, binary ? "rb" : "rt");
  if (!fh || !fh->stream) return OutputResult::kRefused;
  if (binary) {
    char block[255];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, fh->stream)) > 0) vprn_rawwrite(d, std::string_view(block, n));
  } else {
    char line[255];
    std::string out;
    while (std::fgets(line, sizeof line, fh->stream)) {
      size_t n = std::strlen(line);
      // A text read drops the line end, and with it the carriage return a file from Windows has.
      if (n > 0 && line[n - 1] == '\n') {
        --n;
        if (n > 0 && line[n - 1] == '\r') --n;
      }
      std::string_view piece(line, n);
      if (convert) {
        convert_into(d, piece, out);
        vprn_rawwrite(d, out);
      } else {
        vprn_rawwrite(d, piece);
      }
    }
  }
  fh.close();
  d.column = column;
  return OutputResult::kOk;
}

}  // namespace output
