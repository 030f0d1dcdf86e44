// Program log writer.
#include "app/log.h"

#include <cstdio>
#include <string>

#include "app/logical_dirs.h"
#include "app/text.h"

namespace core {

namespace {
// Appends text to the log, opening and closing the file for each write. Message values are escaped
// and their lines bounded, blocks are written as they stand, and both go through write_text. That
// takes its stream from open_rotated, which first moves an oversized log aside; when no stream can
// be opened, the text is dropped.
std::FILE* open_rotated() {
  std::string dir = ld_get(LogicalDir::kDirMDD);
  std::string log = dir + "plog.txt";
  std::FILE* f = std::fopen(log.c_str(), "ab");
  if (!f) return nullptr;
  // An append stream reports its size only once it stands at the end.
  std::fseek(f, 0, SEEK_END);
  if (std::ftell(f) > kLogRotateBytes) {
    std::fclose(f);
    std::string prev = dir + "plogprev.txt";
    std::remove(prev.c_str());
    bool copied = false;
    if (std::FILE* in = std::fopen(log.c_str(), "rb")) {
      if (std::FILE* out = std::fopen(prev.c_str(), "wb")) {
        char buf[65536];
        size_t n;
        copied = true;
        while ((n = std::fread(buf, 1, sizeof buf, in)) > 0)
          if (std::fwrite(buf, 1, n, out) != n) {
            copied = false;
            break;
          }
        // Buffered bytes may be written only at the close, so a failure here also counts as a
        // failed copy.
        if (std::fclose(out) != 0) copied = false;
      }
      std::fclose(in);
    }
    // After a failed copy the log stays and is simply appended to, so its entries are kept.
    if (copied) std::remove(log.c_str());
    f = std::fopen(log.c_str(), "ab");
  }
  return f;
}

void write_text(std::string_view text) {
  std::FILE* f = open_rotated();
  if (!f) return;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}
}  // namespace

std::string log_escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the test below 0x20,
    // escaping accented letters.
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7F) {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02x", c);
      out += b;
    } else {
      out += ch;
    }
  }
  return out;
}

void log_message(std::string_view own_text, std::string_view value) {
  char head[64];
  std::snprintf(head, sizeof head, "%s %s:tov :<", txt_short_date().c_str(), txt_time().c_str());
  std::string line = head;
  txt_append(line, 511, own_text);
  txt_append(line, 511, log_escaped(value));
  txt_append(line, 511, ">");
  // Added outside the limit, so a line cut at 511 characters still ends.
  line += '\n';
  write_text(line);
}

void log_message(std::string_view message) { log_message({}, message); }

void log_block(std::string_view text) {
  std::string rule(38, '=');
  std::string all = rule + "\n";
  all.append(text);
  all += "\n" + rule + "\n";
  write_text(all);
}

}  // namespace core
