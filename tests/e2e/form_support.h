// Helpers of the form end-to-end tests: an installation whose workstations print forms to
// PDF files, vformat documents built from items, and what the printed PDF holds (text,
// pages, page size, pictures, grey pixels, bar codes read by real readers).
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/docs_support.h"
#include "tests/e2e/job_support.h"

namespace formtest {

using Row = std::map<std::string, std::string>;

// A printer row writing the PDF file at port (PRTYPE 1 unless given).
inline Row pdf_printer(const std::string& name, const std::string& port, const std::string& prtype = "1",
                       const std::string& filemode = "0") {
  return {{"NAME", name},         {"TYPE", "0"},    {"PRTYPE", prtype}, {"PASSTHRU", "0"},
          {"FILTER", "0"},        {"DEVICE", name}, {"DRIVER", "PDF"},  {"PORT", port},
          {"FILEMODE", filemode}, {"FONT", "STD"},  {"UNIT", port}};  // PRTYPE 4 to 8 take their port from UNIT
}

// A millimetre paper of cols x rows for the printer.
inline Row mm_paper(const std::string& name, const std::string& printer, int cols = 210, int rows = 297) {
  return {{"NAME", name},
          {"TYPE", "F"},
          {"PRINTER", printer},
          {"FONT", "STD"},
          {"MM", "1"},
          {"FIXWIDTH", "1"},
          {"FIXHEIGHT", "1"},
          {"COLS", std::to_string(cols)},
          {"ROWS", std::to_string(rows)}};
}

// Users U1 on W1 and U2 on W2 (and the default user on W1); both workstations print their
// "F" forms on the given printers and papers.
class FormHome : public bmtest::FreshHome {
 public:
  void install(const std::vector<Row>& printers, const std::vector<Row>& papers, const std::string& printer_w1,
               const std::string& paper_w1, const std::string& printer_w2 = "", const std::string& paper_w2 = "") {
    docs::table(*this, "users",
                {{{"ID", ""}, {"WORKST", "W1"}}, {{"ID", "U1"}, {"WORKST", "W1"}}, {{"ID", "U2"}, {"WORKST", "W2"}}});
    docs::table(*this, "wkst",
                {{{"ID", "W1"}, {"OT1", "F"}, {"PR1", printer_w1}, {"PP1", paper_w1}},
                 {{"ID", "W2"},
                  {"OT1", "F"},
                  {"PR1", printer_w2.empty() ? printer_w1 : printer_w2},
                  {"PP1", paper_w2.empty() ? paper_w1 : paper_w2}}});
    docs::table(*this, "printer", printers);
    docs::table(*this, "paper", papers);
  }
  bmtest::RunResult run(const std::string& document) const {
    std::string path = home() + "/job " + std::to_string(++jobs_) + ".brindlemarch";
    bmtest::write_file(path, document);
    bmtest::RunOptions o = options();
    o.env["CUPS_SERVER"] = "127.0.0.1:1";  // a PDF file needs no print server
    return bmtest::run(bmtest::program_path("brindlemarch"), {"-a-file=\"" + path + "\" -wid=\"W1\""}, o);
  }
  std::string log() const { return bmtest::file_exists(data("plog.txt")) ? bmtest::read_file(data("plog.txt")) : ""; }

 private:
  mutable int jobs_ = 0;
};

// One form item; the children keep the order the reader needs ("id" before "nameid", "x"
// before "cx", "y" before "cy", "label" last). Positions are millimetres on a mm paper.
inline std::string item(const std::string& type, const std::string& y, const std::string& x, int cy, int cx,
                        const std::string& flags2, const std::string& field, const std::string& label,
                        const std::string& flags1 = "-") {
  return "<formitem><type>" + type + "</type><id>-</id><y>" + y + "</y><x>" + x + "</x><cy>" + std::to_string(cy) +
         "</cy><cx>" + std::to_string(cx) + "</cx><spec>C</spec><flags1>" + flags1 + "</flags1><flags2>" + flags2 +
         "</flags2><nameid>-</nameid><fieldname>" + field + "</fieldname><label>" + label + "</label></formitem>\n";
}

// A bar entry: type letter, the four arguments, height, further children.
inline std::string bar(char id, char type, std::array<int, 4> args, int height, const std::string& more = "") {
  std::string s = std::string("<baritem><id>") + id + "</id><type>" + type + "</type><mode>0</mode>";
  for (int i = 0; i < 4; ++i)
    s += "<arg" + std::to_string(i + 1) + ">" + std::to_string(args[size_t(i)]) + "</arg" + std::to_string(i + 1) + ">";
  return s + "<height>" + std::to_string(height) + "</height>" + more + "</baritem>";
}

// A vformat document with one table "data", a DejaVu font 1, optional bars and pictures.
inline std::string vformat(const std::string& items, const std::string& bars = "", int bar_rows = 0,
                           const std::string& images = "") {
  return "<vformat name=\"form\" formtype=\"F\">\n<files><filesitem><name>data</name></filesitem></files>\n"
         "<font rows=\"1\"><fontitem><id>1</id><height>12</height><name>DejaVu Sans</name></fontitem></font>\n" +
         (bars.empty() ? std::string() : "<bar rows=\"" + std::to_string(bar_rows) + "\">" + bars + "</bar>\n") +
         "<form name=\"MAIN\" rows=\"40\" size=\"4000\">\n" + items + "</form>\n" + images + "</vformat>";
}

// A job of a data table and a formtemplate around the vformat document.
inline std::string form_job(const std::vector<std::pair<std::string, int>>& fields, const std::vector<Row>& rows,
                            const std::string& form) {
  return jobtest::vtable("data", fields, rows) + "<formtemplate name=\"form\" count=\"1\">\n" + form +
         "\n</formtemplate>\n";
}

// Text of a PDF (pages separated by form feeds); empty when it cannot be read.
inline std::string pdf_text(const std::string& pdf, const std::string& out) {
  bmtest::RunResult r = bmtest::run(bmtest::tool_path("pdftotext"), {"-layout", pdf, out});
  return r.exit_code == 0 && bmtest::file_exists(out) ? bmtest::read_file(out) : "";
}

// The texts of each page, in order.
inline std::vector<std::string> pdf_pages(const std::string& pdf, const std::string& out) {
  std::string text = pdf_text(pdf, out);
  std::vector<std::string> pages;
  size_t at = 0;
  for (size_t ff; (ff = text.find('\f', at)) != std::string::npos; at = ff + 1)
    pages.push_back(text.substr(at, ff - at));
  return pages;
}

// A value of pdfinfo ("Page size", "Pages", ...).
inline std::string pdf_info(const std::string& pdf, const std::string& key) {
  bmtest::RunResult r = bmtest::run(bmtest::tool_path("pdfinfo"), {pdf});
  size_t at = r.out.find(key + ":");
  if (at == std::string::npos) return "";
  size_t start = r.out.find_first_not_of(' ', at + key.size() + 1);
  return r.out.substr(start, r.out.find('\n', start) - start);
}

// A page rendered grey at dpi (pdftoppm's PGM), pixel rows from the top.
struct Gray {
  int width = 0, height = 0;
  std::string pixels;
  int at(int x, int y) const { return static_cast<unsigned char>(pixels[size_t(y) * size_t(width) + size_t(x)]); }
  // Pixels darker than half grey in the rectangle (millimetres at the rendering's dpi).
  int dark_mm(double left, double top, double right, double bottom, int dpi) const {
    auto px = [dpi](double mm) { return int(mm * dpi / 25.4); };
    int n = 0;
    for (int y = std::max(0, px(top)); y < std::min(height, px(bottom)); ++y)
      for (int x = std::max(0, px(left)); x < std::min(width, px(right)); ++x) n += at(x, y) < 128;
    return n;
  }
};
inline Gray page_gray(const std::string& pdf, int page, int dpi, const std::string& prefix) {
  Gray g;
  bmtest::RunResult r =
      bmtest::run(bmtest::tool_path("pdftoppm"), {"-gray", "-r", std::to_string(dpi), "-f", std::to_string(page), "-l",
                                                  std::to_string(page), "-singlefile", pdf, prefix});
  if (r.exit_code != 0 || !bmtest::file_exists(prefix + ".pgm")) return g;
  std::string pgm = bmtest::read_file(prefix + ".pgm");
  int maxval = 0, consumed = 0;
  if (std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &g.width, &g.height, &maxval, &consumed) != 3) return g;
  g.pixels = pgm.substr(size_t(consumed) + 1);
  if (g.pixels.size() < size_t(g.width) * size_t(g.height)) g = Gray{};
  return g;
}

// A page (or a part of it, in millimetres) rendered as PNG for the bar-code readers.
inline std::string page_png(const std::string& pdf, int page, int dpi, const std::string& prefix, double x = -1,
                            double y = 0, double w = 0, double h = 0) {
  std::vector<std::string> args{
      "-png", "-r", std::to_string(dpi), "-f", std::to_string(page), "-l", std::to_string(page), "-singlefile"};
  if (x >= 0) {
    auto px = [dpi](double mm) { return std::to_string(int(mm * dpi / 25.4)); };
    args.insert(args.end(), {"-x", px(x), "-y", px(y), "-W", px(w), "-H", px(h)});
  }
  args.insert(args.end(), {pdf, prefix});
  bmtest::run(bmtest::tool_path("pdftoppm"), args);
  return prefix + ".png";
}

// "TYPE:data" lines of zbarimg, sorted.
inline std::vector<std::string> zbar(const std::string& png) {
  bmtest::RunResult r = bmtest::run(bmtest::tool_path("zbarimg"), {"--quiet", png});
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t nl; (nl = r.out.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(r.out.substr(at, nl - at));
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace formtest
