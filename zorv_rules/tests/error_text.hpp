#pragma once
// A result's error sentence, or "(no error)", so a failing check shows what came back.

#include <expected>
#include <string>

namespace zorv_rules::testing {

template <class T>
std::string error_of(const std::expected<T, std::string>& result) {
    return result ? std::string("(no error)") : result.error();
}

}  // namespace zorv_rules::testing
