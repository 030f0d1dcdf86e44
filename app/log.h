// The program log "plog.txt" in the data directory, rotated into "plogprev.txt" by size.
#pragma once
#include <string_view>

constexpr long kLogRotateBytes = 1000000;

// Appends "YYMMDD HH.MM.SS:tov :<message>" (the line at most 511 characters).
void log_message(std::string_view message);
// A line of 38 "=", the text, another such line.
void log_block(std::string_view text);
