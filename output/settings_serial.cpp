// Reading the serial settings text: up to four comma-separated tokens, then flow-control words.
#include "output/settings_serial.h"

#include <string>

namespace output {

namespace {

// The index of the first word that token is a beginning of, or -1. An empty token matches
// nothing, so that a left-out value keeps its default.
int match_word(std::string_view token, std::initializer_list<const char*> words) {
  if (token.empty()) return -1;
  int i = 0;
  for (const char* w : words) {
    std::string_view word(w);
    // The token may be shorter than the word but not longer, and case counts. List order settles
    // ties: "1" gives 110 baud, "12" gives 1200 rather than 128000.
    if (token.size() <= word.size() && word.compare(0, token.size(), token) == 0) return i;
    ++i;
  }
  return -1;
}

void apply_token(SerialConfig& c, int index, std::string_view token) {
  switch (index) {
    case 0: {
      static const int rates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                  19200, 38400, 56000, 57600, 115200, 128000, 256000};
      // The words must stay in the order of rates, since the index found here picks the number:
      // "19200" is word 8 and rates[8] is 19200. No match falls back to 9600.
      int m = match_word(token, {"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "38400",
                                 "56000", "57600", "115200", "128000", "256000"});
      c.baud = m >= 0 ? rates[m] : 9600;
      break;
    }
    case 1: {
      int m = match_word(token, {"e", "o", "m"});
      c.parity = m == 0   ? SerialConfig::Parity::kEven
                 : m == 1 ? SerialConfig::Parity::kOdd
                 : m == 2 ? SerialConfig::Parity::kMark
                          : SerialConfig::Parity::kNone;
      break;
    }
    case 2:
      c.data_bits = match_word(token, {"7"}) == 0 ? 7 : 8;
      break;
    case 3: {
      // "1.5" may follow "1" because a token longer than the word is passed over: "1.5" skips "1"
      // and yields 2, while "1" stops at index 1.
      int m = match_word(token, {"2", "1", "1.5"});
      c.stop_bits = m == 0   ? SerialConfig::StopBits::kTwo
                    : m == 2 ? SerialConfig::StopBits::kOneAndHalf
                             : SerialConfig::StopBits::kOne;
      break;
    }
    default:
      break;
  }
}

}  // namespace

SerialConfig serial_settings_parse(std::string_view text) {
  SerialConfig c;
  size_t slash = text.find('/');
  std::string_view tokens = text.substr(0, slash);
  std::string_view words = slash == std::string_view::npos ? std::string_view() : text.substr(slash + 1);

  size_t pos = 0;
  // pos may equal the size after a trailing comma: "9600," leaves pos at 5, substr gives an empty
  // token, and parity gets its default. Tokens beyond the fourth are not read.
  for (int index = 0; index < 4 && pos <= tokens.size(); ++index) {
    while (pos < tokens.size() && tokens[pos] == ' ') ++pos;
    size_t comma = tokens.find(',', pos);
    std::string_view token = tokens.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
    apply_token(c, index, token);
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }

  // The words are searched for anywhere after the slash, so separators don't matter and several
  // add up: "xon,cts" turns on XON/XOFF both ways as well as the CTS/RTS handshake. Without a
  // slash the text is empty and no flow control is set.
  if (words.find("hw") != std::string_view::npos) {
    c.out_cts = c.out_dsr = true;
    c.dtr = c.rts = SerialConfig::LineControl::kHandshake;
  }
  if (words.find("xon") != std::string_view::npos) c.out_xonxoff = c.in_xonxoff = true;
  if (words.find("dsr") != std::string_view::npos) {
    c.out_dsr = true;
    c.dtr = SerialConfig::LineControl::kHandshake;
  }
  if (words.find("cts") != std::string_view::npos) {
    c.out_cts = true;
    c.rts = SerialConfig::LineControl::kHandshake;
  }
  return c;
}

}  // namespace output
