/*
 * Gathers the parts of the state that decide how the board looks into one value that can be
 * compared. refresh_board builds it when the state or the hover has changed and checks it against
 * the last one drawn, so a change in something not copied here does not by itself rebuild the
 * dynamic layer.
 */
#include "zorv_game/screen/board/snapshot.hpp"

#include <algorithm>

#include "zorv_game/screen/combat/staged.hpp"

namespace zorv_game::screen {

namespace {

using online::MatchJob;

// The kind byte of an online command.
std::uint8_t kind_of(const MatchJob& job) { return static_cast<std::uint8_t>(job.variant); }
constexpr std::uint8_t kReadyKind = static_cast<std::uint8_t>(MatchJob::Ready);
constexpr std::uint8_t kWatchedKind = static_cast<std::uint8_t>(MatchJob::Watched);

bool busy(const online::OnlineMatch& m) {
    // This comparison relies on the order of the MatchJob kinds: a sent job counts as busy only if
    // its number is below Ready.
    if (m.sent && kind_of(*m.sent) < kReadyKind) return true;
    return std::any_of(m.pending.begin(), m.pending.end(), [](const MatchJob& j) {
        return kind_of(j) != kReadyKind && kind_of(j) != kWatchedKind;
    });
}

// The player counts as ready as soon as the job is queued or sent, without waiting to appear in
// the match's ready list.
bool ready(const online::OnlineMatch& m) {
    if (std::find(m.ready.begin(), m.ready.end(), m.me) != m.ready.end()) return true;
    if (m.sent && kind_of(*m.sent) == kReadyKind) return true;
    return std::any_of(m.pending.begin(), m.pending.end(), [](const MatchJob& j) { return kind_of(j) == kReadyKind; });
}

}  // namespace

UiSnapshot UiSnapshot::from_state(const State& s) {
    UiSnapshot u;
    u.match_number = s.number;
    u.moments = static_cast<std::uint8_t>(combat::moments_passed(s));
    u.attack_mode = s.attack_mode;
    u.upgrades_shown = s.upgrades_shown;
    u.menu_open = s.menu_open;
    u.surrender_shown = s.surrender_asked;
    // Offline, the online fields keep their defaults, so they never differ between two offline
    // snapshots.
    if (s.online) {
        u.online_busy = busy(*s.online);
        u.online_ready = ready(*s.online);
        u.online_value = s.online->coins;
    }
    u.selected = s.selected;
    u.inspection = s.focused;
    u.upgrade_robot = s.upgrade_bot;
    if (s.upgrade_seat) u.upgrade_seat = static_cast<std::uint8_t>(*s.upgrade_seat);
    if (s.confirmed_purchase) u.upgrade_mark = s.confirmed_purchase->time;
    u.deploy_kind = s.deploy_kind;
    u.pending_placement = s.placement_tile;
    u.refusal = s.notice;
    u.move_destination = s.destination;
    u.aim_distance = s.lob_distance;
    u.aim_target = s.target_step;
    u.aim_direction = s.aim_direction;
    u.aim_diagonal = s.aimed_diagonal;
    u.attack_choice = s.first_ability;
    if (s.playback) u.replay = std::tuple{static_cast<std::uint64_t>(s.playback->index), s.playback->playing, s.playback->speed};
    u.repair_event = s.repair;
    u.volley = s.volley;
    u.round_end = s.round_end;
    u.board = s.match;
    return u;
}

}  // namespace zorv_game::screen
