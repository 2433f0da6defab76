#pragma once
// Letter case of UTF-8 text, the one way the program changes it: full Unicode case mapping
// in the root locale (special casing and the final-sigma rule), so a label from the server
// reads the same on every machine. Malformed bytes come out as U+FFFD, as the text layer
// draws them; neither function throws.

#include <string>
#include <string_view>

namespace engine::text {

std::string to_lower(std::string_view text);
std::string to_upper(std::string_view text);

}  // namespace engine::text
