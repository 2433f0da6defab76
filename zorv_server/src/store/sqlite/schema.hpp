#pragma once

#include <span>
#include <string_view>

namespace zorv_server::store::sqlite {

// Step N at N - 1. A step is never edited once released: a change is a new step.
std::span<const std::string_view> schema_steps();

}  // namespace zorv_server::store::sqlite
