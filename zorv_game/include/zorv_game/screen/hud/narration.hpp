#pragma once
// The dock's account of the resolution step on screen: who acts and with what, then, once the
// blow has landed, what came of it; the round's end and repairs too. Lines of one outcome are
// joined with " / ".

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/commands.hpp"
#include "zorv_game/screen/hud/dock.hpp"

namespace zorv_game::screen::dock {

void resolving_controls(engine::ChildSpawner& column, const State& state, Fit fit);

// The lines the block shows under its heading, for the State as staged now.
struct Narration {
    std::string heading;
    std::string detail;
    friend bool operator==(const Narration&, const Narration&) = default;
};
std::optional<Narration> volley_narration(const State& state);
// The outcome of the staged volley, as shown once the blow has landed.
std::string outcome(const State& state, const combat::Volley& volley);

std::optional<std::string> scored_line(const State& state, const rules::AttackEvent& attack);
std::optional<std::string> chilled_line(const std::array<std::optional<rules::Pos>, 4>& frozen);
std::optional<std::string> laid_line(const rules::AttackEvent& attack);
std::string item_name(const State& state, rules::ItemKind kind);
std::string target_label(const State& state, const std::optional<rules::Piece>& target);

}  // namespace zorv_game::screen::dock
