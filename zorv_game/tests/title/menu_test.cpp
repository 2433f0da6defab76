/*
 * Tests the menu frame by frame: key input, page switches, the focus of the main menu and the
 * rebuilding of the page tree. MenuPage adds the menu systems to the fixture's app as one chain
 * behind follow_script, so actions and keys given before an update are handled in that update. A
 * test writes resources or key messages, runs a frame and reads the outcome from the form, the
 * focus, the job queue or the texts under the page's host. Whether a page was rebuilt shows in a
 * planted child, which goes when the host is filled again.
 */
#include <gtest/gtest.h>

#include "engine/assets.hpp"
#include "menu_fixture.hpp"
#include "zorv_game/screen/hud/frame.hpp"
#include "zorv_game/screen/widgets/scroll.hpp"
#include "zorv_game/screen/title/menu.hpp"

namespace zorv_game::screen::title {
namespace {

namespace ui = engine::ui;
using engine::input::ButtonState;
using engine::input::Key;
using engine::input::KeyboardInput;
using Items = std::vector<MenuItem>;
using Lines = std::vector<std::string>;

// A sentinel child under the host: a rebuild despawns it with the rest of the page.
struct Sentinel {};

class MenuPage : public testing::MenuTest {
protected:
    MenuPage() {
        app.init_resource<Sprites>();
        app.init_resource<digitize::SceneFrames>();
        app.init_resource<State>();
        app.init_resource<Plateaus>();
        app.init_resource<Streams>();
        app.init_resource<engine::Assets<engine::Image>>();
        app.init_resource<HoveredButton>();
        app.init_resource<engine::Keys>();
        app.add_message<KeyboardInput>();
        // The order is fixed: queued actions are followed, keys are read, the screen is switched,
        // the focus follows the mouse, and the page is refreshed last from what the others left.
        // Checks made after a single frame depend on it.
        app.add_systems(engine::Update, engine::chain(read_menu_keys, switch_screen, follow_menu_focus, refresh_menu)
                                            .after(testing::follow_script));
        root = spawn_layer();
    }

    engine::Entity spawn_layer() {
        engine::CommandQueue queue;
        engine::Commands commands(app.world(), queue);
        // The entity is known at once, but the layer is made through queued commands, so the queue
        // is applied before anyone walks its children.
        const engine::Entity made = spawn_menu_layer(commands);
        queue.apply(app.world());
        return made;
    }
    std::vector<engine::Entity> children(engine::Entity e) {
        // Copied into a vector, so the list stays usable when the tree changes afterwards.
        const auto span = app.world().children(e);
        return {span.begin(), span.end()};
    }
    template <class T>
    engine::Tick changed_tick(engine::Entity e) {
        // Reads the tick straight from the storage, so that looking cannot count as a change. The
        // entity must carry T; nothing here checks for it.
        auto* store = app.world().find_storage<T>();
        return store->ticks_at(store->find(e)).changed;
    }
    // The layer's second child holds the caption first and the host second. This and caption_of
    // rest on that order in spawn_menu_layer.
    engine::Entity host_of(engine::Entity layer) { return children(children(layer)[1])[1]; }
    engine::Entity caption_of(engine::Entity layer) { return children(children(layer)[1])[0]; }

    void plant_sentinel() {
        const engine::Entity s = app.world().spawn();
        app.world().insert(s, Sentinel{});
        app.world().add_child(host_of(root), s);
        sentinel = s;
    }
    // A sentinel lost in an earlier rebuild would answer true again, so each check plants a fresh
    // one just before the frame it is about.
    bool rebuilt() { return !app.world().contains(sentinel); }

    void frame() { app.update(); }

    template <class T>
    std::size_t count() {
        std::size_t n = 0;
        for (std::uint32_t i = 0; i < app.world().entity_slots(); ++i) {
            const engine::Entity e = app.world().entity_at(i);
            // The loop walks every entity slot, and a slot may hold no living entity, so contains
            // is asked before get.
            if (app.world().contains(e) && app.world().get<T>(e)) ++n;
        }
        return n;
    }

    // Every text under the entity, in tree order.
    Lines texts(engine::Entity e) {
        Lines out;
        if (const auto* t = app.world().get<ui::Text>(e))
            for (const auto& span : t->spans) out.push_back(span.text);
        for (const engine::Entity child : children(e))
            for (auto& line : texts(child)) out.push_back(std::move(line));
        return out;
    }
    Lines page_texts() { return texts(host_of(root)); }

    // Writes a key press as a message for the next frame. It does not mark the key as held; that
    // is done by hold.
    void key(Key k, std::string text = {}, bool repeat = false) {
        app.world().resource_mut<engine::Messages<KeyboardInput>>()->write(
            KeyboardInput{0, k, ButtonState::Pressed, repeat, std::move(text)});
    }
    // Sets the held state without a key message. It lasts over later frames until release, which
    // is how a test keeps Control or Alt down.
    void hold(Key k) { app.world().resource_mut<engine::Keys>()->press(k); }

    // The session ready, signed out.
    void ready() { session().resumed = true; }

    engine::Entity root;
    engine::Entity sentinel;
};

bool has(const Lines& lines, std::string_view text) { return std::find(lines.begin(), lines.end(), text) != lines.end(); }

TEST_F(MenuPage, RebuildsOnlyWhenTheViewDiffers) {
    ready();
    frame();
    EXPECT_TRUE(has(page_texts(), "MATCHMAKING"));
    plant_sentinel();
    const auto layout_tick = app.world().required_resource<Screen>().ticks.changed;  // nothing writes the page
    frame();
    EXPECT_FALSE(rebuilt()) << "an unchanged frame";
    EXPECT_EQ(app.world().required_resource<Screen>().ticks.changed, layout_tick);

    // A join code character rebuilds every page, also those that do not show it.
    for (const Screen page : {Screen::Title, Screen::Settings, Screen::MatchHistory}) {
        // The page change gets a frame to itself before the sentinel is planted, so the rebuild it
        // causes does not count.
        get<Screen>() = page;
        frame();
        plant_sentinel();
        get<lobby::Lobby>().code += "A";
        frame();
        EXPECT_TRUE(rebuilt()) << name(page);
    }

    // The hangar record belongs to the hangar's view, not the title page's.
    for (const auto& [page, expected] : {std::pair{Screen::Title, false}, std::pair{Screen::Hangar, true}}) {
        get<Screen>() = page;
        frame();
        plant_sentinel();
        if (!session().hangar) session().hangar = zorv_server_api::Hangar{};
        // The squad list grows on each pass, so on both pages the record differs from the one the
        // last frame saw.
        session().hangar->squads.resize(session().hangar->squads.size() + 1);
        frame();
        EXPECT_EQ(rebuilt(), expected) << name(page);
    }
}

TEST_F(MenuPage, CaptionAndLayoutAreWrittenOnlyWhenTheyDiffer) {
    frame();
    // Ticks are compared and not values, because writing an equal text or layout again would leave
    // the value the same and still count as a change.
    const auto text_tick = [&] { return changed_tick<ui::Text>(caption_of(root)); };
    const auto node_tick = [&] { return changed_tick<ui::Node>(host_of(root)); };
    const auto text_before = text_tick();
    const auto node_before = node_tick();
    frame();
    EXPECT_EQ(text_tick(), text_before);
    EXPECT_EQ(node_tick(), node_before);

    get<Screen>() = Screen::Hangar;
    frame();
    EXPECT_EQ(app.world().get<ui::Text>(caption_of(root))->spans[0].text, "HANGAR");
    EXPECT_EQ(*app.world().get<ui::Node>(host_of(root)), host_layout(Screen::Hangar));
    EXPECT_GT(node_tick(), node_before);
}

TEST_F(MenuPage, AHostSpawnedLaterIsBuiltOnItsFirstFrame) {
    ready();
    frame();
    frame();
    // By now the view has settled, so a comparison with the last frame finds nothing new; the
    // fresh host must be filled all the same.
    const engine::Entity later = spawn_layer();
    frame();
    EXPECT_TRUE(has(texts(host_of(later)), "QUIT"));
}

TEST_F(MenuPage, TheLongPagesScrollInSlotZero) {
    ready();
    struct Case {
        Screen page;
        bool scrolls;
    };
    for (const Case c : {Case{Screen::Settings, true}, Case{Screen::Lobby, true}, Case{Screen::Matchmaking, true},
                         Case{Screen::Title, true}, Case{Screen::JoinLobby, false}}) {
        get<Screen>() = c.page;
        frame();
        const auto front = children(host_of(root));
        // A scrolling page puts a single child under the host, and that child carries slot 0. The
        // size is tested first, so front[0] is not read from an empty list.
        const bool column = front.size() == 1 && app.world().get<scroll::MenuScroll>(front[0]) &&
                            *app.world().get<scroll::MenuScroll>(front[0]) == scroll::MenuScroll{0};
        EXPECT_EQ(column, c.scrolls) << static_cast<int>(c.page);
    }
}

TEST_F(MenuPage, MainMenuItemsAndButtons) {
    // Until the session has resumed there are no items at all, and the page shows one waiting
    // line.
    EXPECT_TRUE(menu_items(session()).empty());
    frame();
    EXPECT_EQ(page_texts(), (Lines{"CONNECTING..."}));

    ready();
    using I = MenuItem;
    EXPECT_EQ(menu_items(session()), (Items{I::Matchmaking, I::CreateLobby, I::JoinLobby, I::Tutorial, I::Hangar,
                                            I::MatchHistory, I::Settings, I::SignOut, I::Quit}));
    session().newer_build = "1.4.0";
    // The update entry goes to the front, but the focus does not move there with it: the hint
    // below is still on MATCHMAKING.
    EXPECT_EQ(menu_items(session()).front(), I::Update);
    frame();
    const Lines shown = page_texts();
    EXPECT_EQ(shown.front(), "BUILD 1.4.0 IS READY");
    EXPECT_TRUE(has(shown, "UPDATE") && has(shown, "PLAY") && has(shown, "CUSTOMIZE"));
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "RETURN"), 1) << "the focused MATCHMAKING carries the hint";

    sign_in();
    session().profile->showTutorial = false;
    // One player and two AI seats: the card counts them together, which gives the 3 in PLAYERS 3 /
    // 6.
    auto& record = lobby_record("p1", {{"player", "p1"}, {"ai", "p1"}, {"ai", "p1"}});
    struct Case {
        std::string status;
        std::string title;
    };
    for (const Case& c : {Case{"match_in_progress", "REJOIN MATCH"}, Case{"open", "RETURN TO LOBBY"},
                          Case{"closed", "RETURN TO LOBBY"}}) {
        // The record is the session's own, so the new status is what the next frame draws.
        record.status = c.status;
        frame();
        const Lines lines = page_texts();
        EXPECT_TRUE(has(lines, c.title)) << c.status;
        std::string joined;
        for (const auto& line : lines) joined += line + " ";  // digit runs are their own nodes
        EXPECT_NE(joined.find("PLAYERS 3 / 6"), std::string::npos) << c.status;
        EXPECT_FALSE(has(lines, "TUTORIAL")) << "the profile hides it";
    }
    EXPECT_EQ(menu_items(session())[2], I::Lobby);
}

TEST_F(MenuPage, AFocusOnAHiddenItemFallsBack) {
    ready();
    get<MenuFocus>() = MenuFocus::of(MenuItem::Tutorial);
    frame();
    // Once the tutorial is requested its entry reads TUTORIAL... and cannot hold the focus,
    // although MenuFocus still names it.
    session().tutorial_requested = true;
    // Builds the view from the resources as they are at the call, so a state can be checked
    // without running a frame.
    const auto view = [&] {
        return menu_view({get<Screen>(), get<lobby::Lobby>(), get<account::Form>(), session(),
                          get<device::BoardLabels>(), get<hangar::Hangar>(), get<history::History>(),
                          get<audio::Mixer>(), get<MenuFocus>(), get<demo::Demo>(), get<saved::SavedMatches>(),
                          get<matchmaking::Matchmaking>()});
    };
    EXPECT_EQ(view().focused, MenuItem::Matchmaking);
    frame();
    EXPECT_TRUE(has(page_texts(), "TUTORIAL..."));
    sign_in();
    lobby_record("p1", {{"player", "p1"}});
    // With a lobby at hand the fallback is the lobby entry and no longer MATCHMAKING.
    EXPECT_EQ(view().focused, MenuItem::Lobby);
}

TEST_F(MenuPage, APendingSwitchReplacesTheMainMenu) {
    ready();
    get<lobby::Lobby>().switch_ = lobby::Switch{lobby::Switch::Create{}};
    frame();
    EXPECT_FALSE(has(page_texts(), "PLAY")) << "the switch card takes the front";
    // Clearing the pending switch is enough to bring the menu back; no action or page change is
    // involved.
    get<lobby::Lobby>().switch_.reset();
    frame();
    EXPECT_TRUE(has(page_texts(), "PLAY"));
}

TEST_F(MenuPage, TheSceneStaysAcrossMenuPagesAndReturnsAfterAMatch) {
    app.world().insert(root, ScreenRoot{});
    frame();
    EXPECT_TRUE(app.world().contains(root)) << "the first frame does nothing";
    get<Screen>() = Screen::Hangar;
    // The page is written through a plain reference, so the change is also marked by hand for the
    // systems that watch the resource.
    app.world().resource_mut<Screen>().mark_changed();
    frame();
    EXPECT_TRUE(app.world().contains(root));

    get<Screen>() = Screen::Online;
    app.world().resource_mut<Screen>().mark_changed();
    frame();
    EXPECT_FALSE(app.world().contains(root)) << "the match page takes the window";
    EXPECT_EQ(count<hud::MatchPanel>(), 1u) << "the match screen is up";
    // There is one roster panel for each entry in the match's turns.
    EXPECT_EQ(count<hud::RosterPanel>(), get<State>().match.turns.size());
    EXPECT_EQ(count<TitleRoot>(), 0u);
    const rules::Match& live = get<State>().match;
    // The ground images are keyed by map, width and height, so the key is built from the match
    // held in State.
    EXPECT_TRUE(get<Plateaus>().images.contains({static_cast<std::uint8_t>(live.map),
                                                 static_cast<std::uint8_t>(live.size.width),
                                                 static_cast<std::uint8_t>(live.size.height)}))
        << "the board's ground is the live match's";

    get<Screen>() = Screen::Replay;
    app.world().resource_mut<Screen>().mark_changed();
    frame();
    EXPECT_EQ(count<hud::MatchPanel>(), 1u) << "a match page replaces the match screen with a new one";

    get<Screen>() = Screen::Title;
    app.world().resource_mut<Screen>().mark_changed();
    // The menu layer that went with the match is spawned anew here, and there must be exactly one.
    frame();
    EXPECT_EQ(count<TitleRoot>(), 1u);
    EXPECT_EQ(count<hud::MatchPanel>(), 0u) << "the match screen goes with the return to the menus";
}

TEST_F(MenuPage, PastingNeedsControlWithoutAlt) {
    // The pasted code loses its outer spaces and line feed and is raised to capitals: "  ab2cd\n"
    // becomes AB2CD.
    set_clipboard_reader([] { return std::optional<std::string>("  ab2cd\n"); });
    get<Screen>() = Screen::JoinLobby;
    frame();
    // Control stays held to the end of this test, so the later steps differ only in whether Alt is
    // down.
    hold(Key::ControlLeft);
    key(Key::KeyV);
    key(Key::KeyV, "", true);  // a held V pastes once
    frame();
    EXPECT_EQ(get<lobby::Lobby>().code, "AB2CD");

    // With Control held, letters type nothing; with AltGr's Control+Alt they are characters.
    get<Screen>() = Screen::SignIn;
    frame();
    key(Key::KeyQ, "q");
    frame();
    EXPECT_EQ(get<account::Form>().email, "");
    hold(Key::AltRight);
    key(Key::KeyQ, "@");
    frame();
    EXPECT_EQ(get<account::Form>().email, "@");

    set_clipboard_reader([] { return std::nullopt; });
    // With Alt up again Control+V counts as a paste, so the empty reader really is asked.
    app.world().resource_mut<engine::Keys>()->release(Key::AltRight);
    key(Key::KeyV);
    frame();
    EXPECT_EQ(get<account::Form>().email, "@") << "an unreadable clipboard does nothing";
}

TEST_F(MenuPage, TypingRubbingOutAndTab) {
    get<Screen>() = Screen::SignIn;
    frame();
    key(Key::KeyA, "a");
    key(Key::Space, " ");
    key(Key::KeyE, "\xC3\xA9");
    // All these keys are handled in one frame, in order: the Tab halfway sends the rest to the
    // password.
    key(Key::Tab);
    key(Key::KeyB, "b");
    key(Key::Space, " ");
    key(Key::KeyC, "\xC3\xA9");
    // Takes away the accented letter with both of its bytes; removing one byte would leave a
    // broken character behind the space.
    key(Key::Backspace);
    frame();
    EXPECT_EQ(get<account::Form>().email, "a") << "no space and no accent in an email";
    EXPECT_EQ(get<account::Form>().password.reveal(), "b ") << "rubbed out by character";
    // The sign-in page has two fields, so a second Tab comes round to the email.
    key(Key::Tab);
    frame();
    EXPECT_EQ(get<account::Form>().focus, account::EMAIL);

    get<Screen>() = Screen::CompleteProfile;
    get<account::Form>().focus = account::HANDLE;
    frame();
    // On the profile page Tab has nowhere to go, and the focus stays on the handle.
    key(Key::Tab);
    frame();
    EXPECT_EQ(get<account::Form>().focus, account::HANDLE);
}

// The profile page draws its handle field focused: after the sign-in page left the focus on the
// password, typing, rubbing out and pasting there still reach the handle, never the password.
TEST_F(MenuPage, TheProfilePageTypesIntoTheHandleWhereverTheSignInLeftTheFocus) {
    get<Screen>() = Screen::SignIn;
    frame();
    // Tab moves the focus to the password, and the p typed next proves it is there before the page
    // changes.
    key(Key::Tab);
    key(Key::KeyP, "p");
    frame();
    ASSERT_EQ(get<account::Form>().focus, account::PASSWORD);

    get<Screen>() = Screen::CompleteProfile;
    frame();
    // A, n and x less the x leave An, and the paste of n_7 makes it Ann_7. The Tab in between must
    // not send the paste elsewhere.
    key(Key::KeyA, "A");
    key(Key::KeyN, "n");
    key(Key::KeyX, "x");
    key(Key::Backspace);
    key(Key::Tab);
    frame();
    set_clipboard_reader([] { return std::optional<std::string>("n_7"); });
    hold(Key::ControlLeft);
    key(Key::KeyV);
    frame();
    // The reader is set by a free function and not in the app, so it would outlast this test; it
    // is replaced by one that finds nothing.
    set_clipboard_reader([] { return std::nullopt; });
    EXPECT_EQ(get<account::Form>().handle, "Ann_7");
    EXPECT_EQ(get<account::Form>().password.reveal(), "p");
    EXPECT_EQ(get<account::Form>().focus, account::HANDLE);
}

TEST_F(MenuPage, TitleFocusKeys) {
    ready();
    sign_in();
    session().profile->showTutorial = false;
    ASSERT_EQ(menu_items(session()),
              (Items{MenuItem::Matchmaking, MenuItem::CreateLobby, MenuItem::JoinLobby, MenuItem::Hangar,
                     MenuItem::MatchHistory, MenuItem::Settings, MenuItem::SignOut, MenuItem::Quit}));
    frame();
    // With no focus set, movement starts from MATCHMAKING, the first entry: down leads to
    // CreateLobby, and up wraps round to Quit.
    key(Key::ArrowDown);
    frame();
    EXPECT_EQ(get<MenuFocus>().get(), MenuItem::CreateLobby);
    get<MenuFocus>() = {};
    key(Key::ArrowUp);
    frame();
    EXPECT_EQ(get<MenuFocus>().get(), MenuItem::Quit);

    get<MenuFocus>() = {};
    // Return with no focus set opens MATCHMAKING, and the page asks for the playlists and the
    // hangar as it opens.
    key(Key::Enter);
    frame();
    EXPECT_EQ(page(), Screen::Matchmaking);
    EXPECT_EQ(jobs(), (Lines{"playlists", "hangar"}));
}

TEST_F(MenuPage, PromptsTakeTheKeys) {
    ready();
    sign_in();
    get<lobby::Lobby>().switch_ = lobby::Switch{lobby::Switch::Create{}};
    frame();
    // While the switch card is up the arrow does not reach the menu, so the focus stays unset, and
    // Return confirms the card.
    key(Key::ArrowDown);
    key(Key::Enter);
    frame();
    EXPECT_FALSE(get<MenuFocus>().get());
    EXPECT_EQ(jobs(), (Lines{"create leave=true"})) << "a confirmed switch leaves";

    get<Screen>() = Screen::Hangar;
    get<hangar::Hangar>().page = hangar::Page::Pilot;
    get<account::Form>().focus = account::HANDLE;
    get<hangar::Hangar>().purchase = "bruiser";
    frame();
    // The keys are handled one by one within the frame: x is lost to the purchase prompt, Escape
    // closes it, and y is typed into the handle again.
    key(Key::KeyX, "x");
    key(Key::Escape);
    key(Key::KeyY, "y");
    frame();
    EXPECT_FALSE(get<hangar::Hangar>().purchase);
    EXPECT_EQ(get<account::Form>().handle, "y") << "typing waits for the prompt to go";
}

TEST_F(MenuPage, AHeldReturnActsOnceAndAPageChangeDropsItsKeys) {
    get<Screen>() = Screen::SignIn;
    get<account::Form>().email = "pilot@example.org";
    get<account::Form>().password = auth_api::Secret("pw");
    frame();
    // One press and two repeats, as a held key sends them, must come to a single sign-in job.
    key(Key::Enter);
    key(Key::Enter, "", true);
    key(Key::Enter, "", true);
    frame();
    EXPECT_EQ(jobs().size(), 1u);

    session().in_flight = 0;
    press(Action::ExitToMenu());  // the page changes in this frame...
    key(Key::KeyA, "a");
    frame();
    EXPECT_EQ(page(), Screen::Title);
    key(Key::ArrowDown);
    get<Screen>() = Screen::SignIn;
    app.world().resource_mut<Screen>().mark_changed();
    frame();
    EXPECT_EQ(get<account::Form>().email, "pilot@example.org") << "...and its keys are dropped";
}

TEST_F(MenuPage, TheFocusFollowsANewHoverOnce) {
    ready();
    frame();
    const engine::Entity button = app.world().spawn();
    // A bare entity with an Action is enough here, as the focus is taken from the action on the
    // hovered entity.
    app.world().insert(button, Action::CreateLobby());
    get<HoveredButton>().entity = button;
    frame();
    EXPECT_EQ(get<MenuFocus>().get(), MenuItem::CreateLobby);
    // The hover has already been taken up, so the arrow moves on from CreateLobby. The second
    // frame below gives the unmoved mouse a chance to pull the focus back, which it must not do.
    key(Key::ArrowDown);
    frame();
    frame();
    EXPECT_EQ(get<MenuFocus>().get(), MenuItem::JoinLobby) << "the resting mouse does not take it back";

    get<Screen>() = Screen::Settings;
    frame();
    get<Screen>() = Screen::Title;
    app.world().resource_mut<Screen>().mark_changed();
    // The hover is cleared so that it cannot set the focus again. After the way through Settings
    // the title page starts with no focus chosen.
    get<HoveredButton>().entity.reset();
    frame();
    EXPECT_FALSE(get<MenuFocus>().get());
}

}  // namespace
}  // namespace zorv_game::screen::title
