// The command line: the splitter, the option scanner and the job-argument lookup.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace core {

constexpr size_t kCommandLineMax = 511;
constexpr size_t kMaxArguments = 20;

// Splits a command line into at most 20 arguments: blanks and control characters
// separate them; an argument that starts with a double or single quote runs to the next
// same quote (an unclosed one to the end). The line is first cut to 511 characters.
std::vector<std::string> cmd_split(std::string_view line);

// Joins already split arguments (argv[1..]) into the bounded form the splitter would
// see: at most 20 arguments whose total, with one blank between each, stays within 511
// characters; an argument that would cross the bound is cut there and the rest dropped.
std::vector<std::string> cmd_bound(const std::vector<std::string>& args);

struct OptionResult {
  std::string job_argument_string;  // everything after "-a"
  bool show_about = false;
};
// Reads -v/-V, -a<text>, -wpdfsleep N, -wpdfretry N (into the context), other -w.
OptionResult cmd_scan_options(const std::vector<std::string>& args);

// The value of key ("-file=") in the job argument string: quoted or up to a blank,
// at most 255 characters considered, then cut to size.
std::string cmd_job_argument(std::string_view job_argument_string, std::string_view key, size_t size);

// The about box text: "%s\n%s\n%s\nversion %s".
std::string cmd_about_text();

}  // namespace core
