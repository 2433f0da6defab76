/*
 * Turns the page's stored choices into the playlist, squad and seat it shows, and runs the search
 * clock. Choices are kept as ids and looked up on each call, so the pointers returned lead into
 * the online lists and hold only while those lists stay unchanged. clock_text gives the time both
 * when the search card is built and on each later tick. Changing to another page stops a running
 * search.
 */
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/saturate.hpp"
#include "zorv_game/screen/matchmaking/matchmaking.hpp"

namespace zorv_game::screen::matchmaking {

MatchmakingView Matchmaking::view(const online::Online& online) const {
    return {preview_state.sections, chosen_playlist, chosen_squad,   online.playlists, online.search_playlist,
            online.search,          online.profile,  preview_state.panel, online.ai_requested, squad_editor_open};
}

const api::Playlist* Matchmaking::playlist(const online::Online& online) const {
    if (!chosen_playlist || !online.playlists) return nullptr;
    const auto& list = *online.playlists;
    const auto found = std::ranges::find(list, *chosen_playlist, &api::Playlist::id);
    return found == list.end() ? nullptr : &*found;
}

api::Seat player_seat(const api::Profile& profile, const api::Squad* squad) {
    api::Seat seat;
    seat.id = profile.id;
    seat.controllerProfileId = profile.id;
    seat.profileId = profile.id;
    seat.kind = api::wire_text(api::SeatKind::Player);
    seat.name = profile.handle;
    seat.primaryColor = profile.primaryColor;
    seat.secondaryColor = profile.secondaryColor;
    if (squad != nullptr) seat.squad = api::SeatSquad{squad->botDefinitionIds, squad->id, squad->name};
    seat.hangarMeetsBounds = true;
    seat.squadWithinBounds = true;
    return seat;
}

const api::Squad* seat_squad(const Matchmaking& matchmaking, const online::Online& online) {
    if (!online.hangar) return nullptr;
    const auto& squads = online.hangar->squads;
    // An id no longer in the hangar falls through to the squad flagged default_; null then means
    // there is neither.
    if (matchmaking.chosen_squad) {
        const auto chosen = std::ranges::find(squads, *matchmaking.chosen_squad, &api::Squad::id);
        if (chosen != squads.end()) return &*chosen;
    }
    const auto fallback = std::ranges::find_if(squads, &api::Squad::default_);
    return fallback == squads.end() ? nullptr : &*fallback;
}

std::string clock_text(double now, std::optional<double> start) {
    if (!start) return "0:00";
    // NaN fails every comparison, so max leaves it for saturating_cast, which makes it 0.
    const double elapsed = std::max(now - *start, 0.0);
    // With now 1125.7 and start 1000 the elapsed 125.7 floors to 125, shown as 2:05. Minutes don't
    // roll over into hours: 3600 seconds gives 60:00.
    const auto seconds = engine::saturating_cast<std::uint64_t>(std::floor(elapsed));
    return fmt::format("{}:{:02}", seconds / 60, seconds % 60);
}

void show_search_time(const online::Online& online, double now,
                      engine::Query<engine::ui::Text&, engine::With<SearchClock>>& clocks) {
    if (!online.search_started) return;
    const std::string shown = clock_text(now, online.search_started);
    for (auto text : clocks) {
        // Compared before write(), so a text is only touched when the shown time changes.
        if (!text->spans.empty() && text->spans.front().text == shown) continue;
        auto& spans = text.write().spans;
        if (spans.empty()) spans.emplace_back();
        spans.front().text = shown;
    }
}

void tick_search_clock(engine::Res<online::Online> online, engine::Res<hud::WallClock> clock,
                       engine::Query<engine::ui::Text&, engine::With<SearchClock>> clocks) {
    show_search_time(*online, clock->now(), clocks);
}

void leave_matchmaking(engine::Res<title::Screen> page, engine::ResMut<online::Online> online) {
    // A search is stopped only when the page has changed to something other than Matchmaking;
    // online is read first and opened for writing only then.
    if (!page.is_changed() || *page == title::Screen::Matchmaking || !online->search_playlist) return;
    online.write().stop_search();
}

}  // namespace zorv_game::screen::matchmaking
