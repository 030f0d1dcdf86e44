// Command-line splitting and scanning.
#include "app/command_line.h"

#include <algorithm>

#include "app/context.h"
#include "app/text.h"

namespace core {

std::vector<std::string> cmd_split(std::string_view line) {
  line = line.substr(0, kCommandLineMax);
  std::vector<std::string> out;
  size_t i = 0;
  while (out.size() < kMaxArguments) {
    while (i < line.size() && uint8_t(line[i]) <= 32) ++i;
    if (i >= line.size()) break;
    char q = line[i];
    if (q == '"' || q == '\'') {
      size_t start = i + 1;
      size_t end = line.find(q, start);
      if (end == std::string_view::npos) {
        out.emplace_back(line.substr(start));
        break;
      }
      out.emplace_back(line.substr(start, end - start));
      i = end + 1;
    } else {
      size_t start = i;
      while (i < line.size() && uint8_t(line[i]) > 32) ++i;
      out.emplace_back(line.substr(start, i - start));
      if (i >= line.size()) break;
      ++i;
    }
  }
  return out;
}

std::vector<std::string> cmd_bound(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  size_t used = 0;
  for (const auto& a : args) {
    if (out.size() >= kMaxArguments) break;
    size_t sep = out.empty() ? 0 : 1;
    if (used + sep >= kCommandLineMax) break;
    size_t room = kCommandLineMax - used - sep;
    if (a.size() > room) {
      out.push_back(a.substr(0, room));
      break;
    }
    out.push_back(a);
    used += sep + a.size();
  }
  return out;
}

OptionResult cmd_scan_options(const std::vector<std::string>& args) {
  OptionResult r;
  AppContext& ctx = app();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.size() < 2 || a[0] != '-') continue;
    switch (a[1]) {
      case 'v':
      case 'V':
        r.show_about = true;
        break;
      case 'a':
        r.job_argument_string = a.substr(2);
        break;
      case 'w': {
        std::string_view name = std::string_view(a).substr(2);
        bool sleep = name == "pdfsleep", retry = name == "pdfretry";
        if ((sleep || retry) && i + 1 < args.size()) {
          long n = txt_to_long(args[i + 1]);
          if (n < 0) n = 0;  // a negative wait or count would do harm; treat as none
          if (sleep) ctx.pdf_wait_ms = int(std::min<long>(n, 10000));
          else ctx.pdf_retries = int(std::min<long>(n, 9));
          ++i;
        }
        // A trailing option without its number changes nothing.
        break;
      }
      default:
        break;
    }
  }
  return r;
}

namespace {
// Where key begins an argument of the job argument string: at the start or after a blank
// that lies outside any quoted value. A value's double quotes (anywhere) and single quotes
// (right after its "=") hide what they enclose, so a path such as
// "job -replyfile=x.brindlemarch" can never pose as a key of its own.
size_t find_key(std::string_view s, std::string_view key) {
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    if (i >= s.size()) break;
    if (s.substr(i, key.size()) == key) return i;
    // Skip this argument.
    while (i < s.size() && s[i] != ' ') {
      char c = s[i];
      if (c == '"' || (c == '\'' && i > 0 && s[i - 1] == '=')) {
        size_t close = s.find(c, i + 1);
        i = close == std::string_view::npos ? s.size() : close + 1;
      } else {
        ++i;
      }
    }
  }
  return std::string_view::npos;
}
}  // namespace

std::string cmd_job_argument(std::string_view s, std::string_view key, size_t size) {
  size_t p = find_key(s, key);
  if (p == std::string_view::npos) return {};
  std::string_view v = s.substr(p + key.size());
  std::string out;
  if (!v.empty() && (v[0] == '"' || v[0] == '\'')) {
    char q = v[0];
    v.remove_prefix(1);
    size_t e = v.find(q);
    out = std::string(v.substr(0, e));
  } else {
    size_t e = v.find(' ');
    out = std::string(v.substr(0, e));
  }
  out = txt_copy(out, 255);
  return txt_copy(out, size);
}

std::string cmd_about_text() {
  return "Brindlemarch\nBrindlemarch AB\nwww.brindlemarch.se\nversion 20140814";
}

}  // namespace core
