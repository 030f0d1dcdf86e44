// The two standard boxes and the pump that keeps windows alive during long work.
#pragma once
#include <string_view>

namespace core {

// Yes/No with a question icon and an empty caption; true for Yes.
bool box_question(std::string_view text, bool default_yes);
// Exclamation icon, empty caption; text and appended text together at most 255 characters.
void box_notice(std::string_view text, std::string_view appended = {});
// Handles waiting window events and returns at once when there are none.
void pump_one_message();

}  // namespace core
