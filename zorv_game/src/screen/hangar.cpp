#include "zorv_game/screen/hangar.hpp"


namespace zorv_game::screen::hangar {

namespace {

using namespace zorv_server_api::json;

constexpr auto kBotSort = record<BotSort>("BotSort",
    defaulted("key", &BotSort::key),
    defaulted("highest_first", &BotSort::highest_first));

}  // namespace

std::string_view name(SortKey key) { return SORT_KEY_NAMES[static_cast<std::size_t>(key)]; }

bool read_json(Reader& in, SortKey& out) {
    std::size_t index = 0;
    if (!in.read_unit_variant(index, {SORT_KEY_NAMES[0], SORT_KEY_NAMES[1], SORT_KEY_NAMES[2],
                                                        SORT_KEY_NAMES[3], SORT_KEY_NAMES[4]}))
        return false;
    out = static_cast<SortKey>(index);
    return true;
}

bool read_json(Reader& in, BotSort& out) { return read_record(in, out, kBotSort); }

}  // namespace zorv_game::screen::hangar
