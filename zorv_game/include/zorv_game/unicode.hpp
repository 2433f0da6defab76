#pragma once
// Text helpers for what arrives from outside: files beside the program, server replies.

#include <string>
#include <string_view>
#include <vector>

namespace zorv_game::unicode {

// True for the 25 code points of the Unicode White_Space property.
bool white_space(char32_t c);

// The text without Unicode White_Space (the 25 code points of the property) at either end.
std::string_view trim(std::string_view text);

// The words of the text: the pieces between runs of Unicode White_Space, none empty.
std::vector<std::string_view> words(std::string_view text);

// True when the whole text is well-formed UTF-8.
bool is_utf8(std::string_view text);

// The text with every byte that is not part of a well-formed UTF-8 sequence replaced by "?".
std::string replace_invalid(std::string_view text);

// UTF-16 of a UTF-8 text; bytes outside well-formed sequences become U+FFFD.
std::u16string to_utf16(std::string_view text);

}  // namespace zorv_game::unicode
