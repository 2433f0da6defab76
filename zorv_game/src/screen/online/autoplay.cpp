/*
 * Reads ZORV_AUTOPLAY from the environment on the first call and keeps that answer; only the exact
 * text 1 switches it on.
 */
#include <cstdlib>
#include <string_view>

#include "zorv_game/screen/core/online_match.hpp"

namespace zorv_game::screen::online::autoplay {

bool switched_on(const char* value) { return value != nullptr && std::string_view(value) == "1"; }

bool Switch::on() const {
    static const bool flag = switched_on(std::getenv("ZORV_AUTOPLAY"));
    return flag;
}

}  // namespace zorv_game::screen::online::autoplay
