#pragma once
// Enumerations proper: fields that read only their listed wire texts, either as the text or as
// the one-member object {"<text>": null}, and are written as the text.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "server_records/json.hpp"

namespace zorv_server_api {

// Reads one listed text into its position among `names`. Any other JSON value fails with
// "expected value"; an unlisted text or key with "unknown variant `{}`, expected {}".
bool read_unit_variant(json::Reader& in, std::size_t& out, std::initializer_list<std::string_view> names);

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string variants_text(std::initializer_list<std::string_view> names);

}  // namespace zorv_server_api
