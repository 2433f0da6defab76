// The hangar's state: the roster order and its stored form, the rating filter, draft squads,
// the default squad name and the pilot form's unsaved test.

#include <algorithm>
#include "server_records/json.hpp"
#include <cmath>
#include <numeric>

#include <fmt/format.h>

#include "engine/text_case.hpp"
#include "zorv_game/screen/account/form.hpp"
#include "zorv_game/screen/hangar/hangar.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_game/screen/widgets/slider.hpp"
#include "zorv_rules/palette.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::hangar {

namespace {

using namespace zorv_server_api::json;

constexpr auto kBotSort = record<BotSort>("BotSort",
    defaulted("key", &BotSort::key),
    defaulted("highest_first", &BotSort::highest_first));

// An id that is not in the palette gives 0, the same answer as the first entry, so a caller cannot
// tell the two apart.
template <std::size_t N>
std::uint64_t palette_index(const std::array<zorv_rules::palette::NamedColor, N>& palette, std::string_view id) {
    for (std::size_t i = 0; i < N; ++i)
        if (palette[i].id == id) return i;
    return 0;
}

// load_profile and unsaved both convert through here, so a map name that falls back to the default
// gives the same index on both sides of the comparison.
std::uint8_t map_index(std::string_view wire) {
    return static_cast<std::uint8_t>(zorv_rules::wire::map_or_default(wire));
}

// Folds only A to Z. Other bytes, such as those of a multi-byte UTF-8 character, must match
// exactly.
bool ascii_equal_ignoring_case(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::ranges::equal(a, b, {}, lower, lower);
}

}  // namespace

// The key's numeric value is the index, so SORT_KEY_NAMES must stay in the order of the enum.
std::string_view name(SortKey key) { return SORT_KEY_NAMES[static_cast<std::size_t>(key)]; }

// The position of the matched name becomes the enum value, the reverse of name(). When the read
// fails, out keeps its old value.
bool read_json(Reader& in, SortKey& out) {
    std::size_t index = 0;
    if (!in.read_unit_variant(index, {SORT_KEY_NAMES[0], SORT_KEY_NAMES[1], SORT_KEY_NAMES[2],
                                                        SORT_KEY_NAMES[3], SORT_KEY_NAMES[4]}))
        return false;
    out = static_cast<SortKey>(index);
    return true;
}

bool read_json(Reader& in, BotSort& out) { return read_record(in, out, kBotSort); }

// Ascending order by one key. Direction and ownership are left to BotSort::order.
std::strong_ordering compare(SortKey key, const zorv_server_api::BotDefinition& a,
                             const zorv_server_api::BotDefinition& b) {
    switch (key) {
        case SortKey::Stars: return std::strong_order(a.stars, b.stars);
        case SortKey::Health: return a.health <=> b.health;
        case SortKey::Move: return a.move <=> b.move;
        case SortKey::Damage: return a.attack.damage <=> b.attack.damage;
        case SortKey::Alphabetical: return engine::text::to_lower(a.name) <=> engine::text::to_lower(b.name);
    }
    return std::strong_ordering::equal;
}

// Returns catalogue indices and leaves the catalogue as it is. Under every key but Stars, owned
// bots come first and are the only ones sorted. With healths 5 (owned), 9 (not owned) and 7
// (owned), highest first gives 2, 0, 1.
std::vector<std::size_t> BotSort::order(const zorv_server_api::Hangar& record) const {
    const auto& catalog = record.catalog;
    std::vector<std::size_t> indices(catalog.size());
    std::iota(indices.begin(), indices.end(), std::size_t{0});
    std::vector<bool> owns(catalog.size());
    for (std::size_t i = 0; i < catalog.size(); ++i) owns[i] = zorv_server_api::owned(record, catalog[i].id);
    // Lower-cased once, not per comparison.
    std::vector<std::string> names;
    if (key == SortKey::Alphabetical)
        for (const auto& d : catalog) names.push_back(engine::text::to_lower(d.name));
    const auto before = [&](std::size_t a, std::size_t b) -> bool {
        if (key != SortKey::Stars) {
            if (owns[a] != owns[b]) return owns[a];
            // Two bots that are not owned count as equal, so the stable sort leaves them in
            // catalogue order.
            if (!owns[a]) return false;
        }
        const std::strong_ordering c = key == SortKey::Alphabetical ? names[a] <=> names[b]
                                                                   : compare(key, catalog[a], catalog[b]);
        // The comparison is flipped rather than the finished list reversed. Ties therefore keep
        // catalogue order both ways, and owned bots stay in front.
        return highest_first ? c > 0 : c < 0;
    };
    std::ranges::stable_sort(indices, before);
    return indices;
}

std::string_view order_word(SortKey key, bool highest_first) {
    if (key == SortKey::Alphabetical) return highest_first ? "Z TO A" : "A TO Z";
    return highest_first ? "HIGHEST FIRST" : "LOWEST FIRST";
}

// The rating counts half stars, and 0 turns the filter off in every mode. With a rating of 7, a
// bot of 6 half stars passes AtMost but neither AtLeast nor Exactly.
bool passes(const zorv_server_api::BotDefinition& definition, std::int32_t rating, RatingFilter mode) {
    if (rating == 0) return true;
    const std::int32_t half = zorv_server_api::half_stars(definition.stars);
    switch (mode) {
        case RatingFilter::AtLeast: return half >= rating;
        case RatingFilter::AtMost: return half <= rating;
        case RatingFilter::Exactly: return half == rating;
    }
    return true;
}

std::string title(std::int32_t rating, RatingFilter mode) {
    if (rating == 0) return "FILTER: NONE";
    // The remainder keeps the index inside the three filter words whatever value the mode holds.
    return fmt::format("FILTER: {} {}", RATING_FILTER_WORDS[static_cast<std::size_t>(mode) % 3],
                       slider::Slider::half_stars(rating));
}

// A draft holds at most three ids. Without a draft, or with a full one, the call does nothing.
void Hangar::add_to_draft(std::string definition_id) {
    if (draft && draft->size() < 3) draft->push_back(std::move(definition_id));
}

// Erasing moves the later ids down one place, so an index taken before the call may name another
// bot afterwards.
void Hangar::clear_draft_slot(std::size_t index) {
    if (draft && index < draft->size()) draft->erase(draft->begin() + static_cast<std::ptrdiff_t>(index));
}

// Stores the filter first, then drops the selection if the selected bot no longer passes. Without
// a record or a catalogue there is nothing to test, and the selection stays.
void Hangar::filter_by(std::int32_t value, RatingFilter mode, const zorv_server_api::Hangar* record) {
    rating = value;
    rating_filter = mode;
    if (!record || !selected || record->catalog.empty() || value == 0) return;
    // The selection may lie past the end of a shorter catalogue, so it is clamped to the last bot.
    // The subtraction cannot wrap, because an empty catalogue has already returned.
    const std::size_t index = std::min(*selected, record->catalog.size() - 1);
    if (!passes(record->catalog[index], value, mode)) selected.reset();
}

// Numbering starts at 2 even with no squads, and the first gap is taken: "squad 2" and "Squad 4"
// give "Squad 3". The loop ends because a finite list cannot hold every number.
std::string next_squad_name(std::span<const zorv_server_api::Squad> squads) {
    for (std::uint64_t k = 2;; ++k) {
        std::string candidate = fmt::format("Squad {}", k);
        if (std::ranges::none_of(squads, [&](const auto& s) { return ascii_equal_ignoring_case(s.name, candidate); }))
            return candidate;
    }
}

// Overwrites the edits in the form with the profile's values and puts the focus on the handle.
// Without a profile the form is left alone.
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

// The form holds palette and map indices while the profile holds ids and names. Colours are turned
// back into ids and the map into an index before they are compared.
bool unsaved(const account::Form& form, const online::Online& online) {
    if (!online.profile) return false;
    const auto& profile = *online.profile;
    return form.handle != profile.handle || account::primary_id(form.primary) != profile.primaryColor ||
           account::secondary_id(form.secondary) != profile.secondaryColor || form.avatar_bot != profile.avatarBot ||
           form.avatar_map != map_index(profile.avatarMap);
}

// Saving waits until no request is in flight. The handle's length is counted in bytes, not
// characters.
bool can_save_profile(const account::Form& form, const online::Online& online) {
    return unsaved(form, online) && form.handle.size() >= 2 && online.in_flight == 0 && online.profile.has_value();
}

std::expected<BotSort, std::string> read_bot_sort_json(std::string_view text) { return zorv_server_api::json::read<BotSort>(text); }

}  // namespace zorv_game::screen::hangar
