/*
 * Holds the hangar's rules: reading the saved sort order, editing the draft squad, filtering by
 * rating and comparing the account form with the profile. load_profile and unsaved convert colours
 * and map in the same way, so a freshly loaded form counts as unchanged, and can_save_profile
 * builds on that test.
 */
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
    // The index is the position of the matched name, so the names must be in the order of SortKey.
    // On failure out keeps its old value.
    if (!in.read_unit_variant(index, {SORT_KEY_NAMES[0], SORT_KEY_NAMES[1], SORT_KEY_NAMES[2],
                                                        SORT_KEY_NAMES[3], SORT_KEY_NAMES[4]}))
        return false;
    out = static_cast<SortKey>(index);
    return true;
}

bool read_json(Reader& in, BotSort& out) { return read_record(in, out, kBotSort); }

}  // namespace zorv_game::screen::hangar

#include <cmath>

#include "zorv_game/screen/account/form.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_rules/palette.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::hangar {

namespace {

template <std::size_t N>
std::uint64_t palette_index(const std::array<zorv_rules::palette::NamedColor, N>& palette, std::string_view id) {
    for (std::size_t i = 0; i < N; ++i)
        if (palette[i].id == id) return i;
    // An id that is not in the palette falls back to the first entry.
    return 0;
}

std::uint8_t map_index(std::string_view wire) {
    const auto map = zorv_rules::wire::parse_map(wire);
    return map ? static_cast<std::uint8_t>(*map) : 0;
}

bool passes(std::int32_t half_stars, std::int32_t value, RatingFilter mode) {
    switch (mode) {
        case RatingFilter::AtLeast: return half_stars >= value;
        case RatingFilter::AtMost: return half_stars <= value;
        case RatingFilter::Exactly: return half_stars == value;
    }
    return true;
}

}  // namespace

void Hangar::add_to_draft(std::string definition_id) {
    // A draft holds at most three ids; with no draft open or a full one, the call does nothing.
    if (draft && draft->size() < 3) draft->push_back(std::move(definition_id));
}

void Hangar::clear_draft_slot(std::size_t index) {
    // Erasing moves the later picks down one slot, so their indexes change.
    if (draft && index < draft->size()) draft->erase(draft->begin() + static_cast<std::ptrdiff_t>(index));
}

void Hangar::filter_by(std::int32_t value, RatingFilter mode, const zorv_server_api::Hangar* record) {
    rating = value;
    rating_filter = mode;
    // A value of 0 leaves the selection alone, as does an index past the end of the catalogue.
    if (!selected || !record || value == 0 || *selected >= record->catalog.size()) return;
    // Ratings are compared in whole half stars: 3.7 stars becomes 7.4 and rounds to 7, so "at
    // least 7" keeps the selection and "at least 8" clears it.
    const auto half_stars = static_cast<std::int32_t>(std::lround(record->catalog[*selected].stars * 2.0));
    if (!passes(half_stars, value, mode)) selected.reset();
}

void load_profile(account::Form& form, const online::Online& online) {
    if (!online.profile) return;
    const auto& profile = *online.profile;
    form.handle = profile.handle;
    form.primary = palette_index(zorv_rules::palette::PRIMARY, profile.primaryColor);
    form.secondary = palette_index(zorv_rules::palette::SECONDARY, profile.secondaryColor);
    form.avatar_bot = profile.avatarBot;
    form.avatar_map = map_index(profile.avatarMap);
    form.focus = account::HANDLE;
}

bool unsaved(const account::Form& form, const online::Online& online) {
    if (!online.profile) return false;
    const auto& profile = *online.profile;
    return form.handle != profile.handle ||
           form.primary != palette_index(zorv_rules::palette::PRIMARY, profile.primaryColor) ||
           form.secondary != palette_index(zorv_rules::palette::SECONDARY, profile.secondaryColor) ||
           form.avatar_bot != profile.avatarBot || form.avatar_map != map_index(profile.avatarMap);
}

void hangar_card(engine::ChildSpawner&, const account::Form&, const online::Online&, const Hangar&, const Sprites&, bool,
                 std::uint8_t) {}

bool can_save_profile(const account::Form& form, const online::Online& online) {
    // Requiring no request in flight keeps a second save from starting while one is still running.
    return unsaved(form, online) && form.handle.size() >= 2 && online.in_flight == 0 && online.profile.has_value();
}

}  // namespace zorv_game::screen::hangar
