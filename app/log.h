// The program log "plog.txt" in the data directory, rotated into "plogprev.txt" by size.
#pragma once
#include <string_view>

namespace core {

constexpr long kLogRotateBytes = 1000000;

// Appends "YYMMDD HH.MM.SS:tov :<message>" (the line at most 511 characters). Control
// characters in the message are written escaped ("\n" for a line feed, "\x0d" and so on), so
// that a value from a job or a server can never start a line of its own.
void log_message(std::string_view message);
// The same for a message whose own text (a fixed text of the program) keeps its line breaks as
// they stand, followed by a value that is escaped.
void log_message(std::string_view own_text, std::string_view value);
// The escaped form of a text, as log lines carry it.
std::string log_escaped(std::string_view text);
// A line of 38 "=", the text, another such line.
void log_block(std::string_view text);

}  // namespace core
