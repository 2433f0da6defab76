#pragma once
// The match-screen state: the match being shown (the demonstration, an online match or a
// replay), the order the local player is building, the undo history, the resolution event
// being animated with its timers, and the seats and colours of the match. Only its own
// methods and the online and replay code change the live match.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/time.hpp"
#include "engine/ui.hpp"
#include "server_records/match.hpp"
#include "zorv_game/palette.hpp"
#include "zorv_game/screen/core/action.hpp"
#include "zorv_game/screen/core/volley.hpp"
#include "zorv_game/screen/core/online_match.hpp"
#include "zorv_game/screen/core/playback.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_game::screen {

// One flag per seat: the seats the computer plays on this client.
struct Seats {
    std::array<bool, 6> flags{};
    friend bool operator==(const Seats&, const Seats&) = default;

    bool operator[](std::size_t seat) const;

    // A seat is the computer's when it is a human seat controlled by `me` and autoplay is on.
    // Only the first six seats count.
    static Seats of(std::span<const zorv_server_api::MatchSeat> seats, std::string_view me);
    static Seats of(std::span<const zorv_server_api::MatchSeat> seats, std::string_view me, bool autoplay);
};

// A purchase for one of the player's own robots that the server confirmed, and when.
struct ConfirmedPurchase {
    std::size_t robot = 0;
    std::size_t node = 0;
    float time = 0.0f;  // game-clock seconds
    friend bool operator==(const ConfirmedPurchase&, const ConfirmedPurchase&) = default;
};

// The two neutral colours of a board with these squads: the palette colour farthest from
// every team colour (creatures), then the one farthest from those and the first (the area).
std::pair<engine::ui::Color, engine::ui::Color> neutral_colors(std::span<const ColorScheme> schemes);

struct State {
    // ---- The live match and copies of it ----
    rules::Match match = rules::Match::make();
    std::optional<rules::Match> step_start{};   // before the event being animated
    std::optional<rules::Match> round_start{};  // when the current resolution began
    std::optional<rules::Match> restore{};      // replaces the live match once nothing is staged
    std::vector<rules::Match> undo_history{};   // before each of the current squad's orders

    // ---- The staged resolution ----
    std::optional<combat::Volley> volley{};
    std::optional<combat::Gale> gale{};
    std::optional<rules::RoundEndEvent> round_end{};
    std::optional<rules::RepairEvent> repair{};
    engine::Timer step_timer = engine::Timer::from_seconds(0.5f, engine::TimerMode::Once);
    std::optional<engine::Timer> order_timer{};  // 0.28 s after an order with an ability

    // ---- Match identity and seats ----
    std::uint32_t number = 0;
    Seats autoplay{};
    std::vector<std::string> names{};  // by squad; may be shorter than the squad list
    std::vector<ColorScheme> schemes{};
    engine::ui::Color creature_color{};
    engine::ui::Color second_creature_color{};
    std::optional<replay::Playback> playback{};
    std::optional<online::OnlineMatch> online{};
    bool tutorial = false;

    // ---- The order being built ----
    std::optional<std::size_t> selected{};
    std::optional<rules::Pos> destination{};
    bool attack_mode = false;
    std::optional<rules::Direction> aim_direction{};
    std::optional<rules::Diagonal> aimed_diagonal{};
    std::optional<std::uint8_t> lob_distance{};  // at least 1 when set
    std::optional<rules::Pos> target_step{};
    std::optional<rules::Ability> first_ability{};
    std::optional<rules::Kind> deploy_kind = rules::Kind::Punch;
    std::optional<rules::Pos> placement_tile{};
    std::optional<std::string_view> notice{};
    std::optional<rules::Unit> focused{};

    // ---- Panels ----
    std::optional<std::size_t> upgrade_bot{};
    std::optional<ConfirmedPurchase> confirmed_purchase{};
    std::optional<rules::Team> upgrade_seat{};
    bool upgrades_shown = false;
    bool menu_open = false;
    bool surrender_asked = false;

    // Schemes for two squads and creature colours that stand apart from them.
    State();
    friend bool operator==(const State&, const State&) = default;

    static State new_match(std::uint32_t number, Seats autoplay);

    // ---- Queries ----
    // Whether the local player may act now.
    bool player_turn() const;
    // The local player's seats, in squad order.
    std::vector<rules::Team> collect_player_seats() const;
    // Online only: the player has seats and none is still in the match.
    bool out_of_match() const;
    // The squad whose upgrades the player handles.
    std::optional<rules::Team> upgrade_team() const;
    bool can_surrender() const;
    // The seat's name, or "SQUAD n" (1-based) without one.
    std::string player(rules::Team squad) const;
    // The robot the upgrade screen shows for the squad.
    std::optional<std::size_t> upgrade_robot(rules::Team squad) const;
    // The selected robot is frozen or paralyzed.
    bool held() const;
    std::optional<rules::IdleReason> idle() const;
    bool carries_payload() const;
    bool has_pending_move() const;

    // ---- Changes ----
    // Picks the first kind the acting squad still has to place; clears the notice.
    void default_kind();
    // Resets the order being built; the selection stays.
    void clear_order();
    // Resets the order and the selection.
    void clear_selection();
    // Selects robot i with its own cell as the destination.
    void select(std::size_t robot);

    // ---- Aiming (nothing here changes the live match) ----
    void aim(std::optional<rules::Direction> direction);
    void aim_diagonal(std::optional<rules::Diagonal> diagonal);
    // Whether a direction button shows as aimed.
    bool aimed(rules::Direction direction) const;
    // The ability the current aim produces, or none.
    std::optional<rules::Ability> aimed_attack() const;
    std::optional<std::pair<rules::Direction, std::uint8_t>> aimed_gust() const;
    bool can_aim_lane(rules::Direction direction) const;
    bool can_repair() const;
    void step_lob(std::int8_t step);

    // ---- Orders; an online match queues them for the server instead ----
    bool place(std::size_t robot, std::int8_t x, std::int8_t y);
    void confirm_placement();
    void pass();
    bool buy(std::size_t robot, std::size_t node);
    // The purchase gate buy checks first: no online command other than a ready or a watched
    // mark is in flight or waiting.
    bool purchase_open() const;
    // buy, unless the robot's squad is not the player's to upgrade.
    void upgrade(std::size_t robot, std::size_t node);
    void focus(rules::Unit unit);
    // The focused unit while its queued action is still to come.
    std::optional<rules::Unit> plan_focus() const;
    void select_next();
    // Selects the robot whose order an undo took back.
    void reselect_undone(const rules::Match& previous);
    // Keeps the copy taken before a placement, pass or order of the current squad's run.
    void keep_for_undo(rules::Match copy);
    void undo();
    // Online: a command other than a ready or a watched mark is in flight or waiting.
    bool command_outstanding() const;

    // ---- Resolution ----
    // Resolves the next event on the live match and stages it with its duration.
    void resolve_next();
    void ready();
    void begin_local_resolution();
    // A volley, gale, round end or repair is being shown.
    bool staged() const;
    // Clears everything staged.
    void clear_staged();
    // The replay controls; nothing outside a replay.
    void control_replay(const Action& action);

    // The selected robot; stops the program when the index names none.
    const rules::Bot* selected_bot() const;
};

// The lob cells from a start cell: distance 1, 2, 3 ... until the lob leaves the board.
std::vector<rules::Pos> lob_path(const State& state, rules::Pos start, rules::Direction direction);

// How each kind aims.
enum class AttackStyle : std::uint8_t { Burst, Lob, CallIn, Marksman, Gust, Lane };
AttackStyle attack_style(rules::Kind kind);

}  // namespace zorv_game::screen
