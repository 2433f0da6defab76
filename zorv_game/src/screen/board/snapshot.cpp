#include "zorv_game/screen/board/snapshot.hpp"

#include <algorithm>

#include "zorv_game/screen/combat/staged.hpp"

namespace zorv_game::screen {

namespace {

using Job = online::MatchJob;

bool is(const std::optional<Job>& job, auto test) { return job && test(job->variant); }

// A command other than a ready or a watched mark is in flight or waiting.
bool busy(const online::OnlineMatch& online) {
    const auto ordering = [](Job::Variant v) { return v != Job::Ready && v != Job::Watched; };
    return is(online.sent, ordering) || std::ranges::any_of(online.pending, [&](const Job& j) { return ordering(j.variant); });
}

bool ready(const online::OnlineMatch& online) {
    const auto declares = [](Job::Variant v) { return v == Job::Ready; };
    return std::ranges::find(online.ready, online.me) != online.ready.end() || is(online.sent, declares) ||
           std::ranges::any_of(online.pending, [&](const Job& j) { return declares(j.variant); });
}

}  // namespace

UiSnapshot UiSnapshot::from_state(const State& state) {
    UiSnapshot s;
    s.match_number = state.number;
    s.moments = combat::moments_passed(state);
    s.selected = state.selected;
    s.inspection = state.focused;
    s.upgrade_robot = state.upgrade_bot;
    s.upgrade_seat = state.upgrade_seat;
    if (state.confirmed_purchase) s.upgrade_mark = state.confirmed_purchase->time;
    s.deploy_kind = state.deploy_kind;
    s.pending_placement = state.placement_tile;
    s.refusal = state.notice;
    s.move_destination = state.destination;
    s.aim_distance = state.lob_distance;
    s.aim_target = state.target_step;
    s.attack_mode = state.attack_mode;
    s.aim_direction = state.aim_direction;
    s.aim_diagonal = state.aimed_diagonal;
    s.attack_choice = state.first_ability;
    s.upgrades_shown = state.upgrades_shown;
    s.menu_open = state.menu_open;
    s.surrender_shown = state.surrender_asked;
    if (state.playback)
        s.replay = std::tuple{static_cast<std::uint64_t>(state.playback->index), state.playback->playing, state.playback->speed};
    if (state.online) {
        s.online_busy = busy(*state.online);
        s.online_ready = ready(*state.online);
        s.online_value = state.online->coins;
    }
    s.repair_event = state.repair;
    s.round_end = state.round_end;
    s.volley = state.volley;
    s.board = state.match;
    return s;
}

}  // namespace zorv_game::screen
