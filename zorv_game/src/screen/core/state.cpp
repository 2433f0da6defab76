/*
 * Answers questions about a match screen's state: which squads the local player controls, whether
 * input is accepted, and what order is being prepared. The autoplay flags and the online remote
 * flags feed collect_player_seats, on which the surrender, upgrade and out-of-match checks build.
 * The selected robot, its destination and the aiming fields together describe one unfinished
 * order. The code also derives two creature colours chosen to stand far from the squads' schemes.
 */
#include "zorv_game/screen/core/state.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "engine/check.hpp"

namespace zorv_game::screen {

namespace {

namespace palette = zorv_rules::palette;

using zorv_game::palette::color_of;
using zorv_game::palette::oklab_of;

bool ready_or_watched(const online::MatchJob& job) {
    return job.variant == online::MatchJob::Ready || job.variant == online::MatchJob::Watched;
}

// A command other than a ready or a watched mark is in flight or waiting to be sent.
bool outstanding(const online::OnlineMatch& online) {
    if (online.sent && !ready_or_watched(*online.sent)) return true;
    return std::any_of(online.pending.begin(), online.pending.end(),
                       [](const online::MatchJob& job) { return !ready_or_watched(job); });
}

}  // namespace

bool Seats::operator[](std::size_t seat) const {
    engine::ensure(seat < flags.size(), "a seat index is below six");
    return flags[seat];
}

Seats Seats::of(std::span<const zorv_server_api::MatchSeat> seats, std::string_view me) {
    return of(seats, me, online::autoplay::AUTOPLAY);
}

// A flag is set only for a seat this profile controls, and only with autoplay on; AI seats stay
// clear. The loop stops at the shorter of the two lists.
Seats Seats::of(std::span<const zorv_server_api::MatchSeat> seats, std::string_view me, bool autoplay) {
    Seats result;
    for (std::size_t i = 0; i < seats.size() && i < result.flags.size(); ++i)
        result.flags[i] = autoplay && !seats[i].ai && seats[i].controllerProfileId == me;
    return result;
}

namespace {

// The default schemes never change, so neither do their creature colours: the two scans run
// once per process, not on every demonstration restart.
const std::pair<engine::ui::Color, engine::ui::Color>& default_creature_colors() {
    static const auto colors = [] {
        std::vector<palette::Oklab> taken;
        for (const ColorScheme& s : default_schemes(2)) {
            taken.push_back(oklab_of(s.primary.rgb));
            taken.push_back(oklab_of(s.secondary.rgb));
        }
        const engine::ui::Color first = color_of(palette::farthest(std::move(taken)));
        // Here the second colour is sought far from the first alone, whereas neutral_colors also
        // counts the scheme colours.
        return std::pair{first, color_of(palette::farthest({palette::oklab(first.r, first.g, first.b)}))};
    }();
    return colors;
}

}  // namespace

std::pair<engine::ui::Color, engine::ui::Color> neutral_colors(std::span<const ColorScheme> schemes) {
    std::vector<palette::Oklab> taken;
    for (const ColorScheme& s : schemes) {
        taken.push_back(oklab_of(s.primary.rgb));
        taken.push_back(oklab_of(s.secondary.rgb));
    }
    const engine::ui::Color first = color_of(palette::farthest(taken));
    // The first neutral colour joins the taken ones before the second search, so that the two also
    // differ from each other.
    taken.insert(taken.begin(), palette::oklab(first.r, first.g, first.b));
    return {first, color_of(palette::farthest(std::move(taken)))};
}

State::State()
    : schemes(default_schemes(2)),
      creature_color(default_creature_colors().first),
      second_creature_color(default_creature_colors().second) {}

State State::new_match(std::uint32_t number, Seats autoplay) {
    State state;
    state.number = number;
    state.autoplay = autoplay;
    return state;
}

// Outside Deploy and Command this is true without asking whose turn it is, unless a playback runs.
// Within those phases the active squad must be neither on autoplay nor remote, and online no
// command may be outstanding, so a second order cannot overtake the first.
bool State::player_turn() const {
    if (playback) return false;
    if (match.phase != rules::Phase::Deploy && match.phase != rules::Phase::Command) return true;
    const rules::Team squad = match.active_team();
    if (autoplay[squad]) return false;
    if (!online) return true;
    if (online->remote.at(squad)) return false;
    return !command_outstanding();
}

bool State::command_outstanding() const { return online && outstanding(*online); }

// Lists the squads played by hand on this device; a playback has none. With four squads, squad 1
// remote and squad 2 on autoplay, the result is 0 and 3. Whether a squad is still in the match is
// left to the callers.
std::vector<rules::Team> State::collect_player_seats() const {
    std::vector<rules::Team> seats;
    if (playback) return seats;
    for (std::size_t t = 0; t < match.turns.size(); ++t) {
        const auto squad = static_cast<rules::Team>(t);
        if (autoplay[squad]) continue;
        if (online && online->remote.at(squad)) continue;
        seats.push_back(squad);
    }
    return seats;
}

bool State::out_of_match() const {
    if (!online) return false;
    const auto seats = collect_player_seats();
    // none_of is true for an empty list, so without the first test a player with no seats would
    // count as knocked out.
    return !seats.empty() &&
           std::none_of(seats.begin(), seats.end(), [&](rules::Team t) { return match.in_match(t); });
}

std::optional<rules::Team> State::upgrade_team() const {
    std::vector<rules::Team> seats = collect_player_seats();
    std::erase_if(seats, [&](rules::Team t) { return !match.in_match(t); });
    if (seats.empty()) return std::nullopt;
    // The remembered squad is used only while it is local and still in the match; otherwise the
    // first such squad stands in.
    if (upgrade_seat && std::find(seats.begin(), seats.end(), *upgrade_seat) != seats.end()) return upgrade_seat;
    return seats.front();
}

bool State::can_surrender() const {
    if (!online || match.phase == rules::Phase::Finished) return false;
    const auto seats = collect_player_seats();
    // During Deploy any local seat is enough, with no in_match test; in later phases at least one
    // must still be in the match.
    if (match.phase == rules::Phase::Deploy) return !seats.empty();
    return std::any_of(seats.begin(), seats.end(), [&](rules::Team t) { return match.in_match(t); });
}

std::string State::player(rules::Team squad) const {
    if (squad < names.size() && !names[squad].empty()) return names[squad];
    return fmt::format("SQUAD {}", static_cast<unsigned>(squad) + 1);
}

std::optional<std::size_t> State::upgrade_robot(rules::Team squad) const {
    // The remembered robot may be out of range or belong to another squad, in which case the
    // squad's first robot is taken.
    if (upgrade_bot && *upgrade_bot < match.robots.size() && match.robots[*upgrade_bot].team == squad)
        return upgrade_bot;
    for (std::size_t i = 0; i < match.robots.size(); ++i)
        if (match.robots[i].team == squad) return i;
    return std::nullopt;
}

const rules::Bot* State::selected_bot() const {
    if (!selected) return nullptr;
    // No selection is normal and gives null, but an index outside the list breaks an invariant.
    engine::ensure(*selected < match.robots.size(), "the selected robot is one of the match's robots");
    return &match.robots[*selected];
}

bool State::held() const {
    const rules::Bot* bot = selected_bot();
    return bot && (bot->debuff == rules::Debuff::Frozen || bot->debuff == rules::Debuff::Paralyzed);
}

std::optional<rules::IdleReason> State::idle() const {
    if (!selected_bot() || !destination) return std::nullopt;
    return match.idle_at(rules::Unit::robot(*selected), destination->x, destination->y);
}

bool State::carries_payload() const {
    if (!selected_bot() || !destination) return false;
    return match.payload_holds(*selected, destination->x, destination->y);
}

bool State::has_pending_move() const {
    const rules::Bot* bot = selected_bot();
    if (!bot) return false;
    // With both tiles known, only a different tile is a move. Otherwise a move is pending when
    // exactly one is set, as for an undeployed robot with a chosen tile.
    if (destination && bot->position) return *destination != *bot->position;
    return destination.has_value() != bot->position.has_value();
}

// Picks the first kind, in enum order, that the match still reports as undeployed, and leaves the
// choice empty when there is none.
void State::default_kind() {
    notice.reset();
    deploy_kind.reset();
    for (std::size_t k = 0; k < rules::kKinds; ++k) {
        const auto kind = static_cast<rules::Kind>(k);
        if (match.undeployed(kind)) {
            deploy_kind = kind;
            return;
        }
    }
}

// Drops the order but keeps the robot selected; clear_selection drops both.
void State::clear_order() {
    focused.reset();
    destination.reset();
    aim_direction.reset();
    lob_distance.reset();
    target_step.reset();
    aimed_diagonal.reset();
    first_ability.reset();
    placement_tile.reset();
    attack_mode = false;
}

void State::clear_selection() {
    clear_order();
    selected.reset();
}

void State::select(std::size_t robot) {
    // The destination starts on the robot's own tile, so has_pending_move stays false until
    // another is chosen.
    destination = match.robot(robot).position;
    selected = robot;
    focused.reset();
    aim_direction.reset();
    lob_distance.reset();
    target_step.reset();
    first_ability.reset();
    placement_tile.reset();
    attack_mode = false;
    notice.reset();
}

}  // namespace zorv_game::screen
