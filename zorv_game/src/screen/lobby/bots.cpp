// The BOT SETTINGS section: the combined-rating bounds and who cannot meet them.

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include "engine/text_case.hpp"
#include "zorv_game/screen/lobby/lobby.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/widgets/slider.hpp"

namespace zorv_game::screen::lobby {

using slider::Slider;

// Names each controller with at least one seat whose hangar misses the bounds, or returns nullopt
// when there is none. A seat that passes is skipped without being recorded, so another failing
// seat of the same controller still counts.
std::optional<std::string> bot_warning(const View& view) {
    std::vector<std::string_view> controllers;
    std::vector<std::string> names;
    for (const api::Seat& seat : view.lobby.seats) {
        if (seat.hangarMeetsBounds || std::ranges::find(controllers, seat.controllerProfileId) != controllers.end())
            continue;
        controllers.push_back(seat.controllerProfileId);
        // The viewer is tested first, so a host whose computer seats fail reads YOU rather than
        // their own handle.
        if (seat.controllerProfileId == view.profile_id) {
            names.emplace_back("YOU");
        } else if (seat.kind == api::wire_text(api::SeatKind::Ai)) {
            // A computer seat is reported under the host's handle, not under the seat's own name.
            names.push_back(engine::text::to_upper(view.lobby.hostHandle));
        } else {
            names.push_back(engine::text::to_upper(seat.name));
        }
    }
    if (names.empty()) return std::nullopt;
    if (names.size() == 1) {
        if (names[0] == "YOU") return "You cannot satisfy these requirements with the bots in your hangar.";
        return fmt::format("{} cannot satisfy these requirements with the bots in their hangar.", names[0]);
    }
    // The last name is split off to follow "and", so A, B and C are joined as "A, B and C". At
    // least two names are left at this point, so the joined part is never empty.
    const std::string last = names.back();
    names.pop_back();
    return fmt::format("{} and {} cannot satisfy these requirements with the bots in their hangars.",
                       fmt::join(names, ", "), last);
}

// The host gets sliders and everyone else a read-only figure, but the warning below is shown to
// both.
void bot_settings(engine::ChildSpawner& parent, const View& view, const Sprites& sprites) {
    const auto range = zorv_rules::rules::RatingBounds::range();
    // The action is a function pointer that turns a slider value into an Action, which lets one
    // lambda serve both bounds. It is not used for a viewer who is not the host.
    const auto bound = [&](std::string label, std::int32_t value, Action (*action)(std::int32_t)) {
        if (view.host()) {
            Slider::stars(std::move(label), value, static_cast<std::int32_t>(range.low),
                          static_cast<std::int32_t>(range.high), action, sprites.icons.stars)
                .with(0)
                .spawn(parent);
        } else {
            read_only(parent, label, Slider::half_stars(value));
        }
    };
    bound("MINIMUM COMBINED RATING", view.lobby.minSquadHalfStars, &Action::SetMinSquadRating);
    bound("MAXIMUM COMBINED RATING", view.lobby.maxSquadHalfStars, &Action::SetMaxSquadRating);
    if (const auto warning = bot_warning(view)) text(parent, *warning, 13.0f, SALMON);
}

}  // namespace zorv_game::screen::lobby
