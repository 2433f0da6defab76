#pragma once
// The command dock under the board: the card, tree and texts of one piece of the board (the
// robot being ordered or placed, or an inspected piece), and a last column with the controls
// of the current moment of the match. Built whole on every rebuild; it keeps nothing.

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/commands.hpp"
#include "zorv_game/screen/core/action.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/core/state.hpp"

namespace zorv_game::screen::dock {

// How much room the dock has, from the order strip's width: 0 narrow, 1 regular, 2 wide.
enum class DockRoom : std::uint8_t { Narrow, Regular, Wide };

// What every dock block is given.
struct Fit {
    bool compact = false;  // short of room: smaller labels, no sentences, buttons under the prompt
    DockRoom room = DockRoom::Regular;

    // Room for key caps and long labels.
    bool roomy() const { return room != DockRoom::Narrow && !compact; }

    // The label at 16 px (14 when compact) and, with room, the sentence under it.
    void prompt(engine::ChildSpawner& parent, std::string_view label, std::string_view sentence) const;
    // The prompt with REPLAY LAST ROUND when the replay rule holds: a waiting player's row.
    void prompt_row(engine::ChildSpawner& parent, std::string_view label, const State& state) const;
    // The prompt with the buttons of a Command turn without a selection: replay, undo, NEXT BOT,
    // and PASS unless a robot must be redeployed.
    void prompt_row(engine::ChildSpawner& parent, std::string_view label, const State& state, bool must_redeploy) const;

    friend bool operator==(Fit, Fit) = default;
};

// REPLAY LAST ROUND: at the start of a later round's Command phase or in Upgrade, while the
// round's starting copy is held and no replay of it runs.
bool replay_offered(const State& state);
// UNDO LAST COMMAND: the local player's Command turn, the previous slot taken by the squad
// acting now, and something to undo.
bool undo_offered(const State& state);

// The pass-styled button: a salmon cross and label on a dark red face.
void pass_button(engine::ChildSpawner& parent, std::string_view label, const Action& action);

// The piece the dock describes.
struct Subject {
    rules::Unit unit{};
    bool viewing = false;  // an inspected piece, not the robot being ordered or placed
    friend bool operator==(const Subject&, const Subject&) = default;
};
std::optional<Subject> dock_subject(const State& state);

// Online: a command other than a ready or watched mark is in flight or queued.
bool sending_orders(const State& state);

void dock(engine::ChildSpawner& panel, const State& state, const Sprites& sprites, DockRoom room);

// The upgrading squad's energy at 34 px and "{} ENERGY".
void energy_summary(engine::ChildSpawner& parent, const State& state, const Sprites& sprites, rules::Team squad);
// VIEW ONLY with CLOSE, in the piece's colour.
void viewing_banner(engine::ChildSpawner& parent, const State& state, const Sprites& sprites, rules::Unit piece);

}  // namespace zorv_game::screen::dock
