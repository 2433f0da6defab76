/*
 * Works out which strikes the selected robot's set or hovered aim would land, so that the board
 * can draw ghosts of them. aimed_preview finds the cell the shot starts from, turns the aim into
 * one ability and asks the match to preview it; strikes_of then flattens the resulting event into
 * a plain list. A missing aim, an unlisted kind and a failed preview all give an empty list, the
 * same as a shot that hits nothing.
 */
#include "zorv_game/screen/board/previews.hpp"

#include <algorithm>
#include <type_traits>
#include <variant>

namespace zorv_game::screen {

namespace {

using rules::Kind;

// The kinds whose aim leaves something behind worth a ghost (besides every gust).
constexpr Kind kGhostKinds[] = {Kind::Smoke,   Kind::Torch,   Kind::Boulder, Kind::Fireball,     Kind::CarePackage,
                                Kind::LavaBomb, Kind::IceBomb, Kind::Ram,     Kind::Flamethrower, Kind::Barricade};

template <std::size_t N>
void add_present(std::vector<rules::AttackEvent>& out, const std::array<std::optional<rules::AttackEvent>, N>& strikes) {
    for (const auto& s : strikes)
        if (s) out.push_back(*s);
}

// Decaying the visited type strips const and reference so that it can be compared with the
// variant's alternatives. An alternative without a branch leaves the list empty.
std::vector<rules::AttackEvent> strikes_of(const rules::Resolution& resolution) {
    std::vector<rules::AttackEvent> out;
    std::visit(
        [&](const auto& event) {
            using T = std::decay_t<decltype(event)>;
            if constexpr (std::is_same_v<T, rules::Boxed<rules::AttackEvent>>) {
                out.push_back(*event);
            } else if constexpr (std::is_same_v<T, rules::Boxed<rules::BeamEvent>>) {
                out.assign(event->hits.begin(), event->hits.end());
            } else if constexpr (std::is_same_v<T, rules::Boxed<rules::SweepEvent>> ||
                                 std::is_same_v<T, rules::Boxed<rules::YoyoEvent>>) {
                add_present(out, event->strikes);
            } else if constexpr (std::is_same_v<T, rules::Boxed<rules::ChainEvent>>) {
                for (const rules::AttackEvent* s : event->strikes()) out.push_back(*s);
            } else if constexpr (std::is_same_v<T, rules::Boxed<rules::GustEvent>>) {
                for (const auto& blow : event->blows) out.insert(out.end(), blow.begin(), blow.end());
            }
            // Bursts, two-shot volleys, repairs and round ends leave nothing to ghost.
        },
        resolution);
    return out;
}

}  // namespace

// The chosen destination wins over the robot's present cell, so an aim starts where the move will
// end. It is returned even when no robot is selected, so a caller that needs one must check
// state.selected as well.
std::optional<rules::Pos> origin_of(const State& state) {
    if (state.destination) return state.destination;
    if (!state.selected || *state.selected >= state.match.robots.size()) return std::nullopt;
    return state.match.robots[*state.selected].position;
}

std::vector<rules::AttackEvent> aimed_preview(const State& state, const std::optional<HoverPreview>& preview) {
    const auto origin = origin_of(state);
    if (!state.selected || !origin) return {};
    const std::size_t robot = *state.selected;
    const rules::Bot& bot = state.match.robots.at(robot);
    const bool listed = std::find(std::begin(kGhostKinds), std::end(kGhostKinds), bot.kind) != std::end(kGhostKinds);
    // Gusts are recognised by pattern, not by kind, so they pass even when their kind is not in
    // the list.
    if (!listed && bot.pattern().variant != rules::Pattern::Gust) return {};

    std::optional<rules::Ability> ability;
    if (!preview) {
        ability = state.aimed_attack();
    } else if (preview->target) {
        if (preview->direction == kNoDirection) {
            ability = rules::Ability::call(*preview->target);
        } else {
            const auto d = static_cast<rules::Direction>(preview->direction);
            ability = rules::Ability::gust(d, static_cast<std::uint8_t>(gust_line(d, *preview->target)));
        }
    } else if (preview->diagonal != kNoDiagonal && preview->direction == kNoDirection) {
        ability = rules::Ability::diagonal_shot(static_cast<rules::Diagonal>(preview->diagonal));
    } else if (preview->direction != kNoDirection) {
        ability = rules::attack(bot.kind, origin->x, origin->y, static_cast<rules::Direction>(preview->direction),
                                preview->distance.value_or(0));
    }
    if (!ability) return {};
    const auto result = state.match.preview(robot, origin->x, origin->y, *ability);
    if (!result) return {};
    return strikes_of(result->first);
}

}  // namespace zorv_game::screen
