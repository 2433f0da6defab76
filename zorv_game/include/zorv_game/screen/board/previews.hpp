#pragma once
// What is about to hit each cell (the queued actions, the order under construction and the
// selected robot's aim options), and what the selected robot's aim would do, run on a copy of
// the match: its strikes.

#include <optional>
#include <vector>

#include "zorv_game/screen/board/reach.hpp"
#include "zorv_game/screen/core/state.hpp"

namespace zorv_game::screen {

// One predicted attack on one cell.
struct AttackPreview {
    rules::Unit unit{};
    std::uint8_t kind = 0;  // the robot kind, or the creature kind for a creature
    bool robot = false;
    std::uint8_t team = 0;
    bool diagonal = false;   // `direction` names a diagonal
    std::uint8_t direction = 0;
    bool chosen = false;     // a queued order, or the aim option already set
    bool struck = false;     // the attack strikes the cell rather than passing over it
    friend bool operator==(const AttackPreview&, const AttackPreview&) = default;
};

// The previews of every cell of one state. The queued actions' covered cells are worked out
// once when the pass is made, so asking for every cell costs one grid read per action and
// direction; the selected robot's options are tested per cell.
class PreviewPass {
public:
    explicit PreviewPass(const State& state);
    // Appends the previews of the cell: queued actions in queue order, then the order under
    // construction, then the selected robot's aim options.
    void append(rules::Pos cell, std::vector<AttackPreview>& out) const;

private:
    // One action in one direction; cover holds 0 (none), 1 (covered) or 2 (struck) per cell.
    struct Planned {
        AttackPreview preview{};
        std::vector<std::uint8_t> cover{};
    };
    void plan(const rules::QueuedAction& action, rules::Pos origin, bool staged);
    void options(rules::Pos cell, std::vector<AttackPreview>& out) const;

    const State* state_;
    std::size_t width_ = 0, height_ = 0;
    std::vector<Planned> planned_{};
};

std::vector<AttackPreview> attack_previews(const State& state, std::int8_t x, std::int8_t y);

// The attack's origin: the destination when one is set, else the robot's cell.
std::optional<rules::Pos> origin_of(const State& state);

// The strikes of the aim set in the state (no preview) or of the hovered aim; empty for the
// kinds whose aims leave nothing to ghost, and for bursts, two-shot volleys and repairs.
std::vector<rules::AttackEvent> aimed_preview(const State& state, const std::optional<HoverPreview>& preview);

}  // namespace zorv_game::screen
