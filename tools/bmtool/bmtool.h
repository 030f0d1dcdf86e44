// bmtool: the administrator's command-line tool on the program's own libraries.
#pragma once
#include <string>
#include <vector>

struct ToolOptions {
  std::string data_dir;  // --dir DIR; empty: the current user's data directory
};

// Each subcommand gets the words after its name; returns the exit status.
int bmtool_table(const ToolOptions& options, const std::vector<std::string>& args);
int bmtool_b64x(const ToolOptions& options, const std::vector<std::string>& args);
int bmtool_merge(const ToolOptions& options, const std::vector<std::string>& args);
int bmtool_preview(const ToolOptions& options, const std::vector<std::string>& args);
int bmtool_site(const ToolOptions& options, const std::vector<std::string>& args);
