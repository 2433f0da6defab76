// Music playback: the wanted theme by page, lobby and match; switching only once the theme
// has arrived; the loop and once modes; and the music level reaching the playing theme.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "placeholder_bank.hpp"
#include "sound_fixture.hpp"
#include "zorv_game/screen/title/backdrop.hpp"

namespace zorv_game::screen::audio {
namespace {

using rules::Map;
using rules::Phase;
using testing::pcm;
using testing::SoundApp;
using title::Screen;
using zorv_sound::Music;

// Signed in as "me", hosting a lobby of that map choice when there is one.
online::Online with_lobby(std::optional<std::string> choice, Map menus) {
    online::Online online = std::move(online::Online::for_tests().online);
    online.last_map = menus;
    online.profile.emplace();
    online.profile->id = "me";
    if (choice) {
        online.lobby.emplace();
        // The host id equals the profile id, which makes the lobby the player's own. Without a
        // choice there is no lobby at all, rather than one with an empty map.
        online.lobby->hostProfileId = "me";
        online.lobby->map.id = *choice;
    }
    return online;
}

TEST(WantedTheme, ByPageLobbyChoiceAndMatch) {
    enum class Staged { Nothing, RoundEnd, EndedRepair, Volley };
    struct Case {
        Screen page;
        std::optional<std::string> choice;
        Map menus;
        Phase phase;
        Map match;
        Staged staged;
        Wanted want;
    };
    // On the Lobby page "random" falls back to the menus' map, while an id that matches no map
    // exactly, such as "Volcanic_Edge", gives the evergreen theme even though the menus show the
    // void map. A finished match keeps its battle theme while a round end or volley is staged, and
    // the Hangar page ignores the finished match.
    const Case cases[] = {
        {Screen::Title, {}, Map::VoidStage, Phase::Deploy, Map::EvergreenForest, Staged::Nothing, {Music::VoidTitle, true}},
        {Screen::Settings, "void_stage", Map::WildTundra, Phase::Deploy, Map::EvergreenForest, Staged::Nothing,
         {Music::TundraTitle, true}},  // the lobby's choice counts on the Lobby page only
        {Screen::Lobby, "random", Map::WildTundra, Phase::Deploy, Map::EvergreenForest, Staged::Nothing,
         {Music::TundraTitle, true}},
        {Screen::Lobby, "volcanic_edge", Map::EvergreenForest, Phase::Deploy, Map::EvergreenForest, Staged::Nothing,
         {Music::VolcanicTitle, true}},
        {Screen::Lobby, "Volcanic_Edge", Map::VoidStage, Phase::Deploy, Map::EvergreenForest, Staged::Nothing,
         {Music::EvergreenTitle, true}},
        {Screen::Lobby, {}, Map::VolcanicEdge, Phase::Deploy, Map::EvergreenForest, Staged::Nothing,
         {Music::VolcanicTitle, true}},
        {Screen::Online, {}, Map::EvergreenForest, Phase::Resolving, Map::VoidStage, Staged::Nothing,
         {Music::VoidBattle, true}},
        {Screen::Replay, {}, Map::EvergreenForest, Phase::Finished, Map::WildTundra, Staged::Nothing,
         {Music::MatchFinished, false}},
        {Screen::Online, {}, Map::EvergreenForest, Phase::Finished, Map::WildTundra, Staged::RoundEnd,
         {Music::TundraBattle, true}},
        {Screen::Online, {}, Map::EvergreenForest, Phase::Finished, Map::WildTundra, Staged::Volley,
         {Music::TundraBattle, true}},
        {Screen::Online, {}, Map::EvergreenForest, Phase::Finished, Map::VolcanicEdge, Staged::EndedRepair,
         {Music::MatchFinished, false}},
        {Screen::Hangar, {}, Map::EvergreenForest, Phase::Finished, Map::VolcanicEdge, Staged::Nothing,
         {Music::EvergreenTitle, true}},
    };
    for (const auto& c : cases) {
        State state;
        state.match.phase = c.phase;
        state.match.map = c.match;
        switch (c.staged) {
            case Staged::Nothing: break;
            case Staged::RoundEnd: state.round_end.emplace(); break;
            case Staged::Volley: state.volley.emplace(); break;
            case Staged::EndedRepair:
                // Checked twice: with the repair staged the battle theme still counts, and after
                // clear_staged() the closing piece does. Battle themes are numbered 2 · map + 1,
                // so map 1 has theme 3.
                state.repair.emplace();
                EXPECT_EQ(wanted_theme(c.page, with_lobby(c.choice, c.menus), state).theme,
                          static_cast<Music>(2 * static_cast<int>(c.match) + 1));
                state.clear_staged();  // the repair's step ends
                break;
        }
        EXPECT_EQ(wanted_theme(c.page, with_lobby(c.choice, c.menus), state), c.want)
            << int(c.page) << " " << c.choice.value_or("-");
    }
}

struct Player : SoundApp {
    // SoundApp is built before the sender member, so its resources are there when insert_sounds()
    // runs. Keeping the sender keeps the theme channel open.
    Player() : sender(insert_sounds({})) {
        // The chain's order matters: a theme registered by receive_music can start in the same
        // frame, because play_music looks afterwards.
        app.add_systems(engine::Update, engine::chain(receive_music, play_music, mix_music));
    }
    // A theme arrives: registered in the next frame.
    void arrive(Music theme, std::size_t samples = 1000) { sender.send({theme, pcm(samples).wav()}); }
    std::vector<std::pair<engine::Entity, Music>> themes() {
        std::vector<std::pair<engine::Entity, Music>> out;
        engine::run_once(world(), [&](engine::Query<engine::Entity, const audio::Music&> q) {
            for (auto [entity, music] : q) out.emplace_back(entity, music.theme);
        });
        return out;
    }
    // Reads the entity, not the sound: a piece that has run out still counts as playing. Two
    // themed entities at once fail the test.
    std::optional<Music> playing() {
        const auto now = themes();
        EXPECT_LE(now.size(), 1u);
        if (now.empty()) return std::nullopt;
        return now[0].second;
    }
    // Reading empties the log, so each call returns what happened since the one before. Tests also
    // call it and drop the result, to leave earlier events out of the next check.
    std::vector<engine::PlayEvent> events() {
        auto log = audio().log();
        audio().clear_log();
        return log;
    }
    void match(Screen page, Phase phase, Map map) {
        this->page(page);
        auto state = world().resource_mut<State>();
        state->match.phase = phase;
        state->match.map = map;
    }
    engine::Sender<ThemeBytes> sender;
};

TEST(PlayMusic, SwitchesInTheFirstFrameTheThemeIsThere) {
    Player p;
    p.app.update();
    EXPECT_EQ(p.playing(), std::nullopt);  // before the first theme, nothing
    p.arrive(Music::EvergreenTitle);
    p.arrive(Music::EvergreenBattle);
    p.app.update();
    EXPECT_EQ(p.playing(), Music::EvergreenTitle);
    const auto started = p.events();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].mode, engine::PlaybackMode::Loop);
    EXPECT_EQ(started[0].volume, volume(7, kMusicFactor));

    // The volcanic battle theme is wanted but not there: the title theme plays on.
    p.match(Screen::Online, Phase::Command, Map::VolcanicEdge);
    // The first of these frames also registers the evergreen battle theme sent earlier. It must
    // not stand in for the volcanic one: while the wanted theme is missing the present one runs
    // on, with no event.
    p.app.update();
    p.app.update();
    EXPECT_EQ(p.playing(), Music::EvergreenTitle);
    EXPECT_TRUE(p.events().empty());
    p.arrive(Music::VolcanicBattle);
    p.app.update();
    EXPECT_EQ(p.playing(), Music::VolcanicBattle);
    const auto switched = p.events();
    ASSERT_EQ(switched.size(), 1u);
    EXPECT_EQ(switched[0].mode, engine::PlaybackMode::Loop);
    EXPECT_EQ(switched[0].source, *p.sounds().find(Music::VolcanicBattle));
}

TEST(PlayMusic, TheClosingPiecePlaysOnceAndIsNeverRestarted) {
    Player p;
    for (const Music theme : {Music::EvergreenTitle, Music::TundraBattle}) p.arrive(theme);
    // Three samples, short enough to run out inside mix(5) below. They are heard as 280 because
    // pcm()'s 1000 is scaled by the music volume at level 7, 0.28.
    p.arrive(Music::MatchFinished, 3);
    p.match(Screen::Online, Phase::Finished, Map::WildTundra);
    p.world().resource_mut<State>()->round_end.emplace();
    // Three frames register the three themes. The fourth finds the closing piece at hand and still
    // must not start it, since the round end is staged.
    for (int i = 0; i < 4; ++i) p.app.update();
    EXPECT_EQ(p.playing(), Music::TundraBattle);  // the round end still shows
    p.world().resource_mut<State>()->clear_staged();
    p.events();
    p.app.update();
    EXPECT_EQ(p.playing(), Music::MatchFinished);
    const auto started = p.events();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].mode, engine::PlaybackMode::Once);
    // The piece ends; its entity stays and nothing starts again.
    EXPECT_EQ(p.audio().mix(5), (std::vector<std::int16_t>{280, 280, 280, 0, 0}));
    // The piece has run out, but it is still the wanted theme and its entity still names it. A
    // check on the sound instead of the entity would start it again here.
    for (int i = 0; i < 3; ++i) p.app.update();
    EXPECT_EQ(p.playing(), Music::MatchFinished);
    EXPECT_TRUE(p.events().empty());
    // Back to the menus: the piece's entity goes and the title theme starts.
    const auto finished = p.themes()[0].first;
    p.page(Screen::MatchHistory);
    p.app.update();
    EXPECT_EQ(p.playing(), Music::EvergreenTitle);
    EXPECT_FALSE(p.world().contains(finished));
}

TEST(MixMusic, ALevelChangeReachesThePlayingThemeOnly) {
    Player p;
    p.arrive(Music::EvergreenTitle);
    p.arrive(Music::VolcanicTitle);
    p.app.update();
    p.app.update();  // the sink exists from this frame
    const auto playing = p.themes()[0].first;
    p.events();
    for (int i = 0; i < 3; ++i) p.app.update();
    EXPECT_TRUE(p.events().empty());  // no change, no volume set

    p.world().resource_mut<Mixer>().write().music = 0;
    p.app.update();
    const auto changed = p.events();
    // One volume event, not a stop or a new start: level 0 silences the theme but leaves it
    // playing, and the next frame must not repeat the event.
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].kind, engine::PlayEvent::Kind::Volume);
    EXPECT_EQ(changed[0].entity, playing);
    EXPECT_EQ(changed[0].volume, 0.0f);
    EXPECT_TRUE(p.world().contains(playing));
    p.app.update();
    EXPECT_TRUE(p.events().empty());

    // A theme started later starts silent.
    p.world().resource_mut<online::Online>()->last_map = Map::VolcanicEdge;
    // Both titles are registered by now, so changing the menus' map is enough to switch within one
    // frame. The new sound takes its volume from the current level, 0, at its start.
    p.app.update();
    const auto started = p.events();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].kind, engine::PlayEvent::Kind::Started);
    EXPECT_EQ(started[0].volume, 0.0f);
    EXPECT_EQ(p.playing(), Music::VolcanicTitle);
}

// The Lobby page's theme and its backdrop follow one lobby: the one the profile hosts or sits
// in, never a stored record it has no part in.
TEST(PlayMusic, TheLobbyPagePlaysTheMapItsBackdropShows) {
    // The lobby picks the void map and the menus the tundra, so the wanted map tells which source
    // was used: void when the profile hosts or holds a seat, tundra when it has no part in the
    // lobby or is signed out.
    struct Case {
        const char* what;
        std::string host, seat_controller;
        bool signed_in;
        Map want;
    };
    const Case cases[] = {
        {"hosted", "me", "", true, Map::VoidStage},
        {"seated", "other", "me", true, Map::VoidStage},
        {"another's lobby", "other", "other", true, Map::WildTundra},
        {"signed out", "me", "", false, Map::WildTundra},
    };
    for (const Case& c : cases) {
        Player p;
        for (const Music theme : {Music::EvergreenTitle, Music::VolcanicTitle, Music::TundraTitle, Music::VoidTitle})
            p.arrive(theme);
        for (int frame = 0; frame < 4; ++frame) p.app.update();  // one theme registers a frame
        p.app.init_resource<engine::Assets<engine::Image>>();
        p.app.insert_resource(placeholder_sprites(p.world().resource_mut<engine::Assets<engine::Image>>().write()));
        p.app.init_resource<demo::Demo>();
        p.app.add_systems(engine::Update, title::refresh_backdrop);
        const engine::Entity backdrop = p.world().spawn(title::Backdrop{0}, engine::ui::ImageNode{});
        p.page(Screen::Lobby);
        online::Online& online = *p.world().resource_mut<online::Online>();
        // This replaces the whole value with a lobby hosted by "me". The host, seat and profile of
        // the case are laid over it, so they have to come after this line.
        online = with_lobby("void_stage", Map::WildTundra);
        online.lobby->hostProfileId = c.host;
        online.lobby->seats.emplace_back().controllerProfileId = c.seat_controller;
        if (!c.signed_in) online.profile.reset();
        p.app.update();
        const std::uint8_t painted = p.world().get<title::Backdrop>(backdrop)->map;
        EXPECT_EQ(painted, static_cast<std::uint8_t>(c.want)) << c.what;
        // Title themes are numbered 2 · map, e.g. 4 for map 2. Comparing with the painted map
        // rather than c.want ties the two systems to each other.
        EXPECT_EQ(p.playing(), static_cast<Music>(2 * painted)) << c.what;
    }
}

TEST(PlayMusic, EveryThemeLoopsButTheClosingPiece) {
    Player p;
    const Screen pages[] = {Screen::Title, Screen::Online};
    for (std::size_t t = 0; t < zorv_sound::kMusicCount; ++t) p.arrive(static_cast<Music>(t));
    // Starting on the closing piece makes the first theme of the loop below a change too, so every
    // round can expect one start event.
    p.match(Screen::Replay, Phase::Finished, Map::EvergreenForest);
    for (std::size_t t = 0; t < zorv_sound::kMusicCount; ++t) p.app.update();
    EXPECT_EQ(p.playing(), Music::MatchFinished);
    p.events();
    for (std::size_t t = 0; t < zorv_sound::kMusicCount; ++t) {
        const Music theme = static_cast<Music>(t);
        // Themes come in pairs per map, title then battle: theme 5 gives map 2 and, as 5 is odd,
        // the Online page. Theme 8 wraps to map 0, which does not matter to the closing piece.
        const Map map = static_cast<Map>(t / 2 % 4);
        if (theme == Music::MatchFinished) {
            p.match(Screen::Replay, Phase::Finished, map);
        } else {
            p.match(pages[t % 2], Phase::Deploy, map);
            p.world().resource_mut<online::Online>()->last_map = map;
        }
        p.app.update();
        EXPECT_EQ(p.playing(), theme);
        const auto started = p.events();
        ASSERT_EQ(started.size(), 1u) << t;
        EXPECT_EQ(started[0].mode, theme == Music::MatchFinished ? engine::PlaybackMode::Once : engine::PlaybackMode::Loop);
    }
}

}  // namespace
}  // namespace zorv_game::screen::audio
