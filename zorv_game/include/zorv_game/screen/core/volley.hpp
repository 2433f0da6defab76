#pragma once
// One staged resolution event as the board, the controls and the sound cues play it: the
// attacker, its strikes with their delay steps and a few shape flags, and the clock queries
// that say when each blow lands. Times are seconds since the event was staged.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "zorv_game/screen/core/strike.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_game::screen {

// Whether p lies on the straight run from a to b (a column, a row or an exact diagonal), both
// ends included.
bool in_line(std::int8_t ax, std::int8_t ay, std::int8_t bx, std::int8_t by, std::int8_t px, std::int8_t py);

}  // namespace zorv_game::screen

namespace zorv_game::screen::combat {

using rules::AttackEvent;
using rules::Piece;
using rules::Pos;

// The line a gust travels.
struct Gale {
    std::optional<std::size_t> second_gust{};  // index of the first strike of a later gust
    Pos from{};
    Pos to{};
    friend bool operator==(const Gale&, const Gale&) = default;
};

struct Volley {
    rules::Unit attacker{};
    rules::UnitKind kind{};
    std::optional<rules::Team> team{};
    Pos origin{};
    std::optional<rules::Direction> direction{};
    std::vector<std::optional<AttackEvent>> strikes{};  // an absent entry is skipped and not counted
    std::vector<std::uint8_t> delays{};                 // beyond the list a strike has delay 0
    std::vector<Pos> spared_cells{};
    std::optional<Gale> gale{};
    std::optional<Pos> beam_end{};
    std::optional<Pos> yoyo_apex{};
    bool sweep = false;
    bool shots = false;
    bool chain = false;
    bool mends_self = false;
    friend bool operator==(const Volley&, const Volley&) = default;

    // I, the moment the first blows land.
    float blows_land() const;
    // The delay unit: 0.11 s for a chain, 0.5 s for a gust, else 0.13 s.
    float delay_unit() const;
    std::uint8_t delay(std::size_t strike) const;
    // Seconds after I at which strike i lands: its delay times the unit.
    float offset(std::size_t strike) const;
    // The largest offset of the present strikes.
    float spread() const;
    bool pierces() const;
    bool strikes_itself() const;

    // The first and last offsets at which strikes strike the piece.
    std::optional<std::pair<float, float>> delays_on(const Piece& piece) const;
    float lands_on(const Piece& piece) const;
    float last_lands_on(const Piece& piece) const;
    float slides_at(const AttackEvent& strike, const Piece& piece) const;
    float settles(const AttackEvent& strike, const Piece& piece) const;
    // n counts present strikes from 0; none means before every strike.
    std::optional<float> strike_settles(std::optional<std::size_t> n, const AttackEvent& strike,
                                        const Piece& piece) const;
    float boulder_rests(const AttackEvent& strike) const;
    // The single lane strike of a plain directed attack.
    std::optional<AttackEvent> lane() const;
    bool covers(std::int8_t x, std::int8_t y) const;
};

// The volley a resolution stages; repairs and round ends stage none.
std::optional<Volley> volley_of(const rules::Resolution& resolution);
Volley volley_of(const rules::YoyoEvent& event);
Volley volley_of(const rules::GustEvent& event);
Volley volley_of(const rules::ChainEvent& event);

// The impact moment of a unit kind; 0.44 for a performer without a value of its own.
float impact_seconds(rules::UnitKind kind);

// Where a piece that does not survive the event ends, and on what tile.
struct Sinking {
    Pos cell{};
    rules::Tile tile{};
    friend bool operator==(const Sinking&, const Sinking&) = default;
};
std::optional<Sinking> sinking_in(const rules::Match& live, const Volley& volley, const Piece& piece);

// The cell where the piece ends after the strike; `fallback` when the strike does not move it.
Pos settled(const AttackEvent& strike, const Piece& piece, Pos fallback);

// How long the volley plays; `live` is the match after the event, used for the fall test.
float volley_seconds(const rules::Match& live, const Volley& volley);

}  // namespace zorv_game::screen::combat
