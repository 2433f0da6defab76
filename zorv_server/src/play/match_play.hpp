#pragma once
// The rules side of a hosted match, apart from threads, storage and the wire: the server's
// table of matches against the computer, how a player's request becomes a rules command, what
// each computer seat decides, and what a finished match gives every seat.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "account_records/history.hpp"
#include "account_records/profile.hpp"
#include "server_records/match.hpp"
#include "zorv_rules/rules.hpp"
#include "zorv_rules/wire.hpp"
#include "zorv_server/play/matches.hpp"

namespace zorv_server::play {

using zorv_rules::rules::Difficulty;

// What plays a seat.
enum class Controller : std::uint8_t { Player, Computer, Trainer };

// A seat as the runner keeps it: the record's seat and what the record does not carry.
struct Seat {
    zorv_server_api::MatchSeat record;
    Controller controller = Controller::Player;
    Difficulty difficulty = Difficulty::Intermediate;
    bool surrendered = false;
    friend bool operator==(const Seat&, const Seat&) = default;
};

// The controller id of every computer seat, and the actor of the server's own commands.
inline constexpr std::string_view kComputerId = "computer";
inline constexpr std::string_view kServerId = "server";

// One row of the server's table of matches against the computer.
struct Setup {
    zorv_rules::rules::Mode mode;
    zorv_rules::rules::Map map;
    std::int8_t width, height;
    std::size_t squads;  // the player's and the computers'
};
std::span<const Setup> computer_setups();

// The waits of a match, in seconds.
struct Timing {
    std::int32_t turn = 60;
    std::int32_t act_wait = 30;
    std::int32_t upgrade_wait = 45;
};
inline constexpr Timing kComputerTiming{};
// The tutorial waits for the player: no clock runs in it.
inline constexpr Timing kTutorialTiming{0, 0, 0};

// A seeded match of the setup's board with one squad of kinds per seat, canonical as the
// wire carries it (what the client rebuilds from the state is this very match).
zorv_rules::rules::Match build(const Setup& setup, std::uint64_t seed,
                               std::span<const std::array<zorv_rules::rules::Kind, 3>> squads);
// The tutorial's start, canonical the same way.
zorv_rules::rules::Match tutorial_start();

// A match seed from the system's random source.
std::uint64_t fresh_seed();
// A difficulty's wire name as the runner's number (0 novice, 1 intermediate, 2 expert); an
// unknown name is intermediate.
std::uint8_t difficulty_of(std::string_view name);
// Three kinds from a squad of one to three robots: its own, repeated in slot order; none when
// no id names a kind.
std::optional<std::array<zorv_rules::rules::Kind, 3>> squad_kinds(
    std::span<const std::string> bot_definition_ids);
// A player's seat: their own colours unless a seat before them wears one of them already.
matches::NewSeat player_seat(const zorv_server_api::Profile& profile, std::int32_t team,
                             std::span<const matches::NewSeat> before);
// A computer seat in the first colours nobody before it wears.
matches::NewSeat computer_seat(std::string name, std::int32_t team, std::span<const matches::NewSeat> before);

// Three kinds for a computer seat, drawn from the seed.
std::array<zorv_rules::rules::Kind, 3> computer_squad(std::uint64_t seed, std::size_t seat);
// A seat's colours: the player's own, the computers' the first palette pair nobody uses yet.
std::pair<std::string, std::string> free_colors(std::span<const Seat> taken);
// The creatures' colour, apart from every seat's, as "#rrggbb".
std::string creature_color(std::span<const Seat> seats);

// A command request turned into the command it records, checked against the rules on a copy:
// the new match, or the sentence saying why the rules refuse it.
struct Applied {
    zorv_server_api::MatchCommand command;
    zorv_rules::rules::Match match;
};
std::expected<Applied, std::string> apply(const zorv_rules::rules::Match& match,
                                          zorv_server_api::MatchCommand command);

// The computer's next command for a seat whose turn it is (Deploy, Command) or whose upgrades
// are open (Upgrade); none when it has nothing to do. The command carries no sequence yet.
std::optional<zorv_server_api::MatchCommand> computer_command(const zorv_rules::rules::Match& match,
                                                              zorv_rules::rules::Team team,
                                                              Difficulty difficulty,
                                                              std::size_t upgrades_bought);
// The tutorial trainer's next scripted step when it is the trainer's to play; none otherwise.
std::optional<zorv_server_api::MatchCommand> trainer_command(const zorv_rules::rules::Match& match,
                                                             zorv_rules::rules::Team trainer);
// The command that stands for a player whose turn ran out: a pass, or a placement where the
// squad must put a robot down.
zorv_server_api::MatchCommand timeout_command(const zorv_rules::rules::Match& match);

// Whether a squad is still in the match: robots on the board or coming back, or, while the
// squads deploy, robots still to place.
bool standing(const zorv_rules::rules::Match& match, zorv_rules::rules::Team team);

// Results of a finished match, per seat in seat order: a seat that surrendered places below
// every seat that did not, and never wins.
struct Result {
    std::int32_t placement = 1;
    std::string outcome;  // "win", "loss", "draw" or "surrendered"
    bool winner = false;
    std::int32_t coins = 0;
};
std::vector<Result> results(const zorv_rules::rules::Match& match, std::span<const Seat> seats);

// Elo changes for the player seats, with their ratings before, in seat order (0 for others).
std::vector<std::int32_t> rating_changes(std::span<const Seat> seats, std::span<const std::int32_t> ratings,
                                         std::span<const Result> results);

// The history entry of a finished match for the seat `you`.
zorv_server_api::MatchHistoryEntry history_entry(const zorv_server_api::Match& record,
                                                 const zorv_rules::rules::Match& match,
                                                 std::span<const Seat> seats, std::span<const Result> results,
                                                 std::size_t you, std::string finished_at);

}  // namespace zorv_server::play
