// The whole game as a player meets it: the real program's window against the real game server
// in-process, driven only through the window's own input. Pointer moves, clicks and typed keys
// are pushed into SDL's event queue, so they reach the game exactly as a person's do: pumped by
// the window loop, translated, and delivered to every reader of the input. The test signs up,
// makes a profile, searches for a match and plays the computer instead, deploys and gives the
// first round's orders through the board and the dock, then ends its turn with the game's own
// PASS and READY controls every round until the end panel, opens the match history and watches
// the replay of that match. At each of those points it checks the page's resource and nodes,
// writes the frame the window drew into the build folder as a PNG, and checks the picture is no
// blank. Every wait is a bounded number of frames; a stuck step is named, with its frame.

#include <SDL.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/app.hpp"
#include "engine/capture.hpp"
#include "engine/system.hpp"
#include "engine/window_plugin.hpp"
#include "platform/special_files.hpp"
#include "window_fixture.hpp"
#include "zorv_game/program.hpp"
#include "zorv_game/screen/account/form.hpp"
#include "zorv_game/screen/pictures/geometry.hpp"
#include "zorv_game/screen/board/pointer.hpp"
#include "zorv_game/screen/history/history.hpp"
#include "zorv_game/screen/hud/clock.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_game/screen/core/state.hpp"
#include "zorv_game/screen/core/screen.hpp"
#include "zorv_rules/rules/types.hpp"
#include "zorv_server/base/clock.hpp"
#include "zorv_server/play/matches.hpp"
#include "zorv_server/front/server.hpp"
#include "zorv_server/store/store.hpp"
#include "scoped_env.hpp"

namespace zorv_game {
namespace {

namespace fs = std::filesystem;
namespace rules = zorv_rules::rules;
namespace ui = engine::ui;
using namespace std::chrono_literals;
using screen::Action;
using screen::State;
using screen::title::Screen;
using ui::Vec2;

// The board of every match against the computer comes from its seed; this one is elimination
// on an 8 by 8 evergreen forest, two squads (the first of the server's computer setups).
constexpr std::uint64_t kSeed = 8;
// Game time per frame: a fixed step, so frame counts stand for game time on any machine. The
// animations of the rounds then pass in a few frames each.
constexpr engine::Duration kStep = 100ms;
// The least time from one frame to the next. A match screen that stands still while the server
// works draws a frame in some tens of microseconds, so unpaced, a budget of thousands of frames
// would pass in a few milliseconds: less than one command's round trip on a loaded machine.
constexpr std::chrono::nanoseconds kLeastFrame = 2ms;
// Frames a page must keep showing what it should before its picture is taken: the page
// transition takes half a second.
constexpr int kSettle = 8;
// Frames a step may take. Steps that wait on the server are counted in frames too, each at
// least kLeastFrame after the last, so these are hang guards, not speed checks.
constexpr int kUiFrames = 300;
constexpr int kServerFrames = 3000;
// Frames the match may go without any change of phase, round or command.
constexpr int kQuietMatchFrames = 3000;
// A frame no blank picture passes: the pages draw far more colours than this.
constexpr std::size_t kFewestColours = 64;

constexpr std::string_view kEmail = "ann.play@zorv.test";
constexpr std::string_view kPassword = "Play 4 keeps!";
constexpr std::string_view kHandle = "Ann_Play";

// ---- the hand: events pushed into the window's own queue, one batch a frame ----

class Hand {
public:
    bool idle() const { return frames_.empty(); }

    // Pushes the batch due this frame; the window loop pumps it at the start of the next.
    void tick() {
        if (frames_.empty()) return;
        for (SDL_Event& e : frames_.front()) SDL_PushEvent(&e);
        frames_.pop_front();
    }

    void move(Vec2 at) { frames_.push_back({motion(at)}); }

    // The pointer goes there first; the button goes down and up on the frame after.
    void click(Vec2 at) {
        move(at);
        frames_.push_back({button(SDL_MOUSEBUTTONDOWN, at), button(SDL_MOUSEBUTTONUP, at)});
        frames_.push_back({});
    }

    // One key a frame: down with the character it types, up on the next frame.
    void type(std::string_view text) {
        for (const char c : text) {
            const auto [code, shift] = key_of(c);
            std::vector<SDL_Event> down;
            if (shift) down.push_back(key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT));
            down.push_back(key(SDL_KEYDOWN, code, shift ? KMOD_LSHIFT : KMOD_NONE));
            SDL_Event typed{};
            typed.type = SDL_TEXTINPUT;
            typed.text.windowID = window();
            typed.text.text[0] = c;
            down.push_back(typed);
            frames_.push_back(std::move(down));
            std::vector<SDL_Event> up{key(SDL_KEYUP, code, shift ? KMOD_LSHIFT : KMOD_NONE)};
            if (shift) up.push_back(key(SDL_KEYUP, SDL_SCANCODE_LSHIFT, KMOD_NONE));
            frames_.push_back(std::move(up));
        }
    }

private:
    static std::uint32_t window() {
        SDL_Window* w = SDL_GL_GetCurrentWindow();
        return w ? SDL_GetWindowID(w) : 0;
    }

    static SDL_Event motion(Vec2 at) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = window();
        e.motion.x = static_cast<int>(at.x);
        e.motion.y = static_cast<int>(at.y);
        return e;
    }

    static SDL_Event button(std::uint32_t type, Vec2 at) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = window();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<int>(at.x);
        e.button.y = static_cast<int>(at.y);
        return e;
    }

    static SDL_Event key(std::uint32_t type, SDL_Scancode code, std::uint16_t mod) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = window();
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        e.key.keysym.mod = mod;
        return e;
    }

    // The key a US keyboard types the character with, and whether Shift is held for it.
    static std::pair<SDL_Scancode, bool> key_of(char c) {
        if (c >= 'a' && c <= 'z') return {static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'a')), false};
        if (c >= 'A' && c <= 'Z') return {static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'A')), true};
        if (c == '0') return {SDL_SCANCODE_0, false};
        if (c >= '1' && c <= '9') return {static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (c - '1')), false};
        switch (c) {
            case '@':
                return {SDL_SCANCODE_2, true};
            case '!':
                return {SDL_SCANCODE_1, true};
            case '.':
                return {SDL_SCANCODE_PERIOD, false};
            case '_':
                return {SDL_SCANCODE_MINUS, true};
            case '-':
                return {SDL_SCANCODE_MINUS, false};
            case ' ':
                return {SDL_SCANCODE_SPACE, false};
            default:
                ADD_FAILURE() << "no key types " << c;
                return {SDL_SCANCODE_UNKNOWN, false};
        }
    }

    std::deque<std::vector<SDL_Event>> frames_;
};

// ---- the player: steps run one a frame from the last stage, after layout ----

struct Play;
// A step answers, each frame, whether it is done; it acts through the hand meanwhile. A check
// answers what is missing, empty when nothing is.
using Run = std::function<bool(Play&)>;
using Check = std::function<std::string(Play&)>;

struct Step {
    std::string name;
    int budget = kUiFrames;
    Run run;
};

struct Timing {
    std::string step;
    int frames = 0;
    double seconds = 0.0;
};

struct Play {
    engine::World* world = nullptr;
    Hand hand;
    std::vector<Step> steps;
    std::size_t at = 0;
    int frames_in_step = 0;  // since the step began or last moved on: what its budget bounds
    int step_frames = 0;     // since the step began
    std::uint64_t frame = 0;
    std::chrono::steady_clock::time_point step_began = std::chrono::steady_clock::now();
    fs::path folder;
    int shots = 0;
    std::map<std::uint64_t, std::string> asked;  // capture id: file name
    std::vector<std::string> written;
    std::vector<std::string> failures;
    std::vector<Timing> timings;
    std::optional<int> closing;  // frames left for the captures asked before the exit
    std::string last_missing;    // what the current step's check last found missing
    int settled = 0;
    // The match as it went.
    std::string match_id;
    std::string me;  // the player's profile
    std::optional<std::uint32_t> orders_round;
    std::uint32_t rounds_seen = 0;
    std::string progress_key;
    std::map<std::string, bool> taken;  // one-time shots inside the match

    // ---- reading the game ----
    Screen page() const { return world->resource<Screen>(); }
    const State& state() const { return world->resource<State>(); }
    const screen::online::Online& online() const { return world->resource<screen::online::Online>(); }
    const screen::account::Form& form() const { return world->resource<screen::account::Form>(); }
    const screen::history::History& history() const { return world->resource<screen::history::History>(); }
    float scale() const { return world->resource<engine::PrimaryWindow>().state.scale_factor; }

    // The first visible text node holding `needle`.
    bool shows_text(std::string_view needle) const {
        auto& texts = world->storage<ui::Text>();
        for (const engine::Entity e : texts.entities()) {
            const auto* shown = world->get<ui::InheritedVisibility>(e);
            if (shown && !shown->visible) continue;
            for (const auto& span : texts.get(e)->spans)
                if (span.text.find(needle) != std::string::npos) return true;
        }
        return false;
    }

    // Where the button with that action takes a click, in logical window px: its centre, when
    // the game's own hit test finds that very button there.
    std::optional<Vec2> button(const Action& action) const {
        auto& actions = world->storage<Action>();
        for (const engine::Entity e : actions.entities()) {
            if (!(*actions.get(e) == action) || !world->has<screen::Button>(e)) continue;
            const auto* shown = world->get<ui::InheritedVisibility>(e);
            const auto* node = world->get<ui::ComputedNode>(e);
            const auto* global = world->get<ui::UiGlobalTransform>(e);
            if (!shown || !shown->visible || !node || !global || node->size.x <= 0.0f || node->size.y <= 0.0f)
                continue;
            const Vec2 centre{global->value.tx, global->value.ty};
            if (hit(centre) != std::optional<Action>(action)) continue;
            return Vec2{centre.x / scale(), centre.y / scale()};
        }
        return std::nullopt;
    }

    std::optional<Action> hit(Vec2 physical) const {
        std::optional<Action> found;
        engine::run_once(*world, [&](screen::PointerTargets targets) {
            if (const auto h = targets.button_at(physical)) found = h->second;
        });
        return found;
    }

    // Where a click lands on that board cell and on nothing else, in logical window px.
    std::optional<Vec2> cell(rules::Pos pos) const {
        const rules::Size size = state().match.size;
        auto& fields = world->storage<screen::Battlefield>();
        for (const engine::Entity e : fields.entities()) {
            const auto* node = world->get<ui::ComputedNode>(e);
            const auto* global = world->get<ui::UiGlobalTransform>(e);
            if (!node || !global) continue;
            const Vec2 c = screen::cell_centre(pos.x, pos.y), origin = screen::board_origin(size),
                       field = screen::field_size(size);
            // A few points inside the tile's diamond, its centre first.
            for (const Vec2 nudge : {Vec2{0, 0}, Vec2{0, -8}, Vec2{0, 8}, Vec2{-16, 0}, Vec2{16, 0}}) {
                const Vec2 local{((c.x + nudge.x + origin.x) / field.x - 0.5f) * node->size.x,
                                 ((c.y + nudge.y + origin.y) / field.y - 0.5f) * node->size.y};
                const Vec2 p = global->value.apply(local);
                std::optional<rules::Pos> under;
                bool covered = false;
                engine::run_once(*world, [&](screen::PointerTargets targets) {
                    under = targets.cell_at(p, size);
                    covered = targets.button_at(p).has_value();
                });
                if (under == pos && !covered) return Vec2{p.x / scale(), p.y / scale()};
            }
        }
        return std::nullopt;
    }

    // ---- acting ----
    // Clicks the button when the hand is free and the button is there; true when it clicked.
    bool press(const Action& action) {
        if (!hand.idle()) return false;
        const auto at = button(action);
        if (!at) return false;
        hand.click(*at);
        return true;
    }

    bool press_cell(rules::Pos pos) {
        if (!hand.idle()) return false;
        const auto at = cell(pos);
        if (!at) return false;
        hand.click(*at);
        return true;
    }

    // Starts a new frame budget: the step moved on.
    void progress() { frames_in_step = 0; }

    // Asks for the frame drawn at the end of this one, written as "NN-name.png".
    void shoot(const std::string& name) {
        const std::uint64_t id = world->resource_mut<engine::capture::Screenshots>()->request();
        asked.emplace(id, fmt::format("{:02}-{}.png", ++shots, name));
    }

    void fail(std::string message) {
        if (closing) return;
        failures.push_back(std::move(message));
        shoot("stuck");
        closing = 60;
    }
};

// ---- the steps ----

std::string missing_page(Play& p, Screen want) {
    if (p.page() != want)
        return fmt::format("the page is {}, not {}", screen::title::name(p.page()),
                           screen::title::name(want));
    return {};
}

// Every check in turn; the first one's miss.
Check all(std::vector<Check> checks) {
    return [checks = std::move(checks)](Play& p) {
        for (const auto& c : checks)
            if (auto miss = c(p); !miss.empty()) return miss;
        return std::string{};
    };
}
Check on_page(Screen want) {
    return [want](Play& p) { return missing_page(p, want); };
}
Check has_button(Action action, std::string what) {
    return [action, what = std::move(what)](Play& p) {
        return p.button(action) ? std::string{} : fmt::format("no clickable {}", what);
    };
}
Check has_text(std::string text) {
    return [text = std::move(text)](Play& p) {
        return p.shows_text(text) ? std::string{} : fmt::format("no text \"{}\"", text);
    };
}
Check holds(std::function<bool(Play&)> test, std::string what) {
    return
        [test = std::move(test), what = std::move(what)](Play& p) { return test(p) ? std::string{} : what; };
}

// Waits until the check holds for a few frames running, then takes the picture.
Step shot(std::string name, Check check, int budget = kUiFrames) {
    return {name, budget, [name, check = std::move(check)](Play& p) {
                p.last_missing = check(p);
                p.settled = p.last_missing.empty() ? p.settled + 1 : 0;
                if (p.settled < kSettle) return false;
                p.settled = 0;
                p.shoot(name);
                return true;
            }};
}

// Clicks the button, again whenever the hand is free, until the check holds.
Step click(std::string name, Action action, Check done, int budget = kUiFrames) {
    return {std::move(name), budget, [action, done = std::move(done)](Play& p) {
                p.last_missing = done(p);
                if (p.last_missing.empty()) return true;
                if (p.hand.idle() && !p.press(action)) p.last_missing += "; and nothing to click";
                return false;
            }};
}

// Clicks the field, types the text once, and waits until the form holds what was typed.
Step type_into(std::string name, std::optional<Action> field, std::string text, Check done) {
    return {std::move(name), kUiFrames,
            [field, text = std::move(text), done = std::move(done), typed = false](Play& p) mutable {
                p.last_missing = done(p);
                if (!p.hand.idle()) return false;
                if (typed) return p.last_missing.empty();
                if (field && !p.press(*field)) return false;
                p.hand.type(text);
                typed = true;
                return false;
            }};
}

// Our squad's first robot still to give an order.
std::optional<std::size_t> robot_to_order(const State& s, rules::Team team) {
    for (std::size_t i = 0; i < s.match.robots.size(); ++i)
        if (s.match.robots[i].team == team && s.match.can_take_slot(i)) return i;
    return std::nullopt;
}

// The kind of the command in flight, for a stuck match's message.
std::string_view sent_name(const screen::online::MatchJob& job) {
    using V = screen::online::MatchJob::Variant;
    constexpr std::pair<V, std::string_view> kNames[] = {
        {V::Place, "a place"},      {V::Order, "an order"},   {V::Pass, "a pass"},          {V::Undo, "an undo"},
        {V::Upgrade, "an upgrade"}, {V::UndoTeam, "an undo"}, {V::Ready, "a ready mark"}, {V::Watched, "a watched mark"}};
    for (const auto& [variant, name] : kNames)
        if (variant == job.variant) return name;
    return "a command";
}

// One frame of the match: deploys and orders the first round through the board and the dock,
// then passes and readies every round through the game's own controls, to the end.
bool play_match(Play& p) {
    const State& s = p.state();
    if (p.page() != Screen::Online || !s.online) {
        p.last_missing = fmt::format("the page is {}, with {} online match", screen::title::name(p.page()),
                                     s.online ? "an" : "no");
        return false;
    }
    p.match_id = s.online->id;
    const rules::Match& m = s.match;
    const std::string key = fmt::format("{} {} {} {} {}", rules::debug_name(m.phase), m.round,
                                        s.online->version, m.resolution, s.selected.value_or(99));
    if (key != p.progress_key) {
        p.progress_key = key;
        p.progress();
    }
    const auto& o = *s.online;
    const bool marked = std::find(o.ready.begin(), o.ready.end(), o.me) != o.ready.end();
    p.last_missing = fmt::format(
        "the match waits in phase {} of round {} (version {}; {} ready marks, {}mine; in flight {}; {} pending; "
        "{} incoming)",
        rules::debug_name(m.phase), m.round, o.version, o.ready.size(), marked ? "" : "none ",
        o.sent ? sent_name(*o.sent) : "none", o.pending.size(), o.incoming.size());
    p.me = o.me;
    if (!p.hand.idle()) return false;
    const auto seats = s.collect_player_seats();
    if (seats.size() != 1) {
        p.fail(fmt::format("the player holds {} seats, not one", seats.size()));
        return false;
    }
    const rules::Team me = seats.front();
    switch (m.phase) {
        case rules::Phase::Deploy: {
            if (!s.player_turn() || m.active_team() != me) return false;
            if (s.placement_tile) {
                if (!p.taken["deploy"]) {
                    if (!p.button(Action::ConfirmPlace())) return false;
                    p.taken["deploy"] = true;
                    p.shoot("deploy");
                    return false;
                }
                p.press(Action::ConfirmPlace());
                return false;
            }
            const auto tiles = m.placeable();
            for (const rules::Pos t : tiles)
                if (p.press_cell(t)) return false;
            p.fail(fmt::format("none of the {} tiles to deploy on takes a click", tiles.size()));
            return false;
        }
        case rules::Phase::Command: {
            if (!s.player_turn() || m.active_team() != me) return false;
            if (!p.orders_round) p.orders_round = m.round;
            if (m.must_redeploy()) {
                p.fail("a robot must redeploy in a match without respawns");
                return false;
            }
            if (m.round != *p.orders_round) {
                p.press(Action::Skip());  // PASS: the turn ends without an order
                return false;
            }
            const auto robot = robot_to_order(s, me);
            if (!robot) {
                p.press(Action::Skip());
                return false;
            }
            const rules::Pos here = *m.robots[*robot].position;
            if (s.selected != robot) {
                if (!p.press_cell(here))
                    p.fail(fmt::format("robot {} on {} takes no click", *robot, here.name()));
                return false;
            }
            if (!s.destination || *s.destination == here) {
                for (const rules::Pos t : m.reachable(*robot))
                    if (t != here && !m.occupied(t.x, t.y) && p.press_cell(t)) return false;
                p.press(Action::Skip());  // nowhere to go: this robot passes
                return false;
            }
            if (!p.taken["orders"]) {
                if (!p.button(Action::MoveOnly())) return false;
                p.taken["orders"] = true;
                p.shoot("orders");
                return false;
            }
            p.press(Action::MoveOnly());  // PASS ACTION: the move alone is queued
            return false;
        }
        case rules::Phase::AwaitAct:
        case rules::Phase::Upgrade:
            if (m.phase == rules::Phase::Upgrade && !p.taken["upgrade"] && p.button(Action::Ready())) {
                p.taken["upgrade"] = true;
                p.shoot("upgrade");
                return false;
            }
            p.press(Action::Ready());
            return false;
        case rules::Phase::Resolving:
            if (!p.taken["acting"] && m.resolution > 0) {
                p.taken["acting"] = true;
                p.shoot("acting");
            }
            return false;
        case rules::Phase::Finished:
            p.rounds_seen = m.round;
            return true;
    }
    return false;
}

std::vector<Step> script() {
    namespace account = screen::account;
    using account::Field;
    std::vector<Step> steps;
    // The sign-in form, as a fresh machine opens on it once the session finds no account.
    steps.push_back(
        shot("sign-in",
             all({on_page(Screen::SignIn), has_text("SIGN IN OR CREATE AN ACCOUNT"),
                  has_button(Action::Focus(Field::Email), "EMAIL field"),
                  has_button(Action::Focus(Field::Password), "PASSWORD field"), has_text("CREATE ACCOUNT")}),
             kServerFrames));
    steps.push_back(
        type_into("type the email", Action::Focus(Field::Email), std::string(kEmail),
                  holds([](Play& p) { return p.form().email == kEmail; }, "the email is not typed")));
    steps.push_back(type_into(
        "type the password", Action::Focus(Field::Password), std::string(kPassword),
        holds([](Play& p) { return p.form().password.reveal() == kPassword; }, "the password is not typed")));
    steps.push_back(shot("sign-in-typed", all({on_page(Screen::SignIn), has_text(std::string(kEmail)),
                                               has_text(std::string(kPassword.size(), '*')),
                                               has_button(Action::CreateAccount(), "CREATE ACCOUNT"),
                                               has_button(Action::SignIn(), "SIGN IN")})));
    // Creating the account costs the server a password hash.
    steps.push_back(
        click("create the account", Action::CreateAccount(),
              all({on_page(Screen::CompleteProfile),
                   holds([](Play& p) { return p.online().account_id.has_value(); }, "no account")}),
              kServerFrames));
    // The profile card shows the handle field focused: a player just types.
    steps.push_back(type_into("type the handle", std::nullopt, std::string(kHandle),
                              holds([](Play& p) { return p.form().handle == kHandle; },
                                    "the handle field does not hold what was typed")));
    steps.push_back(click("pick the body colour", Action::PickPrimary(1),
                          holds([](Play& p) { return p.form().primary == 1; }, "the body is not sky blue")));
    steps.push_back(
        click("pick the accent colour", Action::PickSecondary(2),
              holds([](Play& p) { return p.form().secondary == 2; }, "the accents are not lemon")));
    steps.push_back(shot("profile", all({on_page(Screen::CompleteProfile), has_text(std::string(kHandle)),
                                         has_text("BODY: SKY BLUE"), has_text("ACCENTS: LEMON"),
                                         has_button(Action::PickPrimary(7), "the eighth body swatch"),
                                         has_button(Action::SaveProfile(), "SAVE PROFILE")})));
    steps.push_back(click("save the profile", Action::SaveProfile(),
                          all({on_page(Screen::Title), holds(
                                                           [](Play& p) {
                                                               return p.online().profile &&
                                                                      p.online().profile->handle == kHandle &&
                                                                      p.online().profile->primaryColor ==
                                                                          "sky";
                                                           },
                                                           "no profile of that handle and colour")}),
                          kServerFrames));
    steps.push_back(shot(
        "main-menu",
        all({on_page(Screen::Title), has_button(Action::Matchmaking(), "MATCHMAKING"),
             has_button(Action::MatchHistory(), "MATCH HISTORY"), has_button(Action::Hangar(), "HANGAR")})));
    steps.push_back(
        click("open matchmaking", Action::Matchmaking(),
              all({on_page(Screen::Matchmaking), has_text("PLAYLISTS"),
                   holds([](Play& p) { return p.online().playlists && !p.online().playlists->empty(); },
                         "no playlists")}),
              kServerFrames));
    steps.push_back(click("choose the first playlist", Action::PickPlaylist(0),
                          has_button(Action::SearchForMatch(), "SEARCH FOR MATCH"), kServerFrames));
    steps.push_back(click("search for a match", Action::SearchForMatch(),
                          has_button(Action::PlayAgainstAI(), "PLAY AGAINST AI"), kServerFrames));
    steps.push_back(shot("matchmaking", all({on_page(Screen::Matchmaking), has_text("SEARCHING"),
                                             has_button(Action::PlayAgainstAI(), "PLAY AGAINST AI"),
                                             has_button(Action::CancelSearch(), "CANCEL SEARCH")})));
    steps.push_back(
        click("play against the computer", Action::PlayAgainstAI(),
              all({on_page(Screen::Online),
                   holds([](Play& p) { return p.state().online.has_value(); }, "no online match")}),
              kServerFrames));
    // The match: deploy, the first orders, then every round to the end.
    steps.push_back({"play the match", kQuietMatchFrames, play_match});
    steps.push_back(shot("end-panel",
                         all({on_page(Screen::Online), has_text("MATCH OVER"),
                              holds([](Play& p) { return p.state().match.phase == rules::Phase::Finished; },
                                    "the match is not finished"),
                              has_button(Action::Matchmaking(), "RETURN TO MATCHMAKING"),
                              has_button(Action::ExitToMenu(), "EXIT TO MAIN MENU")}),
                         kServerFrames));
    steps.push_back(click("exit to the main menu", Action::ExitToMenu(), on_page(Screen::Title)));
    steps.push_back(
        click("open the match history", Action::MatchHistory(),
              all({on_page(Screen::MatchHistory), holds(
                                                      [](Play& p) {
                                                          const auto& entries = p.history().list.entries;
                                                          return entries.size() == 1 &&
                                                                 entries[0].matchId == p.match_id;
                                                      },
                                                      "the history does not list the match just played")}),
              kServerFrames));
    steps.push_back(shot(
        "history",
        all({on_page(Screen::MatchHistory), has_button(Action::WatchReplay(0), "REPLAY on the match's row"),
             has_button(Action::SaveReplay(0), "SAVE on the match's row"), has_text("ELIMINATION")}),
        kServerFrames));
    steps.push_back(click("watch the replay", Action::WatchReplay(0),
                          all({on_page(Screen::Replay),
                               holds([](Play& p) { return p.state().playback.has_value(); }, "no playback")}),
                          kServerFrames));
    steps.push_back(click("skip to the second round", Action::ReplayRound(1),
                          holds(
                              [](Play& p) {
                                  const auto& s = p.state();
                                  return s.playback && s.match.round >= 2;
                              },
                              "the replay is not in round 2")));
    steps.push_back(
        shot("replay", all({on_page(Screen::Replay), has_button(Action::ReplayPlay(), "PLAY"),
                            has_button(Action::ReplayStep(1), ">"), has_button(Action::ReplayRound(-1), "<<"),
                            has_button(Action::ExitToMenu(), "EXIT REPLAY"),
                            holds(
                                [](Play& p) {
                                    const auto& s = p.state();
                                    return s.playback && s.playback->index > 0 &&
                                           s.playback->index + 1 < s.playback->states.size();
                                },
                                "the replay does not show a state inside the match")})));
    return steps;
}

// ---- the drive ----

// Once a frame, in the last stage: the hand's next batch, then the current step.
void drive(Play& p, engine::World& world) {
    p.world = &world;
    ++p.frame;
    p.hand.tick();
    if (p.closing) {
        if (p.asked.empty() || --*p.closing <= 0) {
            world.resource_mut<engine::Messages<engine::AppExit>>()->write(
                p.failures.empty() ? engine::AppExit::success() : engine::AppExit::error());
        }
        return;
    }
    if (p.at >= p.steps.size()) {
        p.closing = 120;
        return;
    }
    Step& step = p.steps[p.at];
    const bool done = step.run(p);
    ++p.frames_in_step;
    ++p.step_frames;
    if (done) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - p.step_began).count();
        p.timings.push_back({step.name, p.step_frames, seconds});
        fmt::print("play: {} done at frame {} ({} frames, {:.1f} s)\n", step.name, p.frame, p.step_frames,
                   seconds);
        std::fflush(stdout);
        ++p.at;
        p.frames_in_step = 0;
        p.step_frames = 0;
        p.settled = 0;
        p.last_missing.clear();
        p.step_began = std::chrono::steady_clock::now();
    } else if (p.frames_in_step > step.budget) {
        p.fail(
            fmt::format("stuck at step \"{}\" after {} frames, the last {} without a change (frame {}): {}",
                        step.name, p.step_frames, p.frames_in_step, p.frame,
                        p.last_missing.empty() ? "nothing said why" : p.last_missing));
    }
}

// The captures, as the window layer delivers them: written, and looked at for a blank frame.
void keep_captures(Play& p, engine::MessageReader<engine::capture::Captured> shots) {
    for (const engine::capture::Captured& shot : shots.read()) {
        const auto named = p.asked.find(shot.id);
        if (named == p.asked.end()) continue;
        const std::string file = named->second;
        p.asked.erase(named);
        if (shot.pixels.empty()) {
            p.failures.push_back(fmt::format("{}: the frame could not be read back", file));
            continue;
        }
        const screen::testing::Picture picture = screen::testing::shown_picture(shot);
        std::unordered_set<std::uint32_t> colours;
        for (std::size_t i = 0; i + 3 < picture.rgba.size(); i += 4)
            colours.insert(picture.rgba[i] | (picture.rgba[i + 1] << 8) | (std::uint32_t{picture.rgba[i + 2]} << 16));
        const fs::path path = p.folder / file;
        if (!screen::testing::write_png(path.string(), picture))
            p.failures.push_back(fmt::format("{} could not be written", path.string()));
        else
            p.written.push_back(file);
        if (colours.size() < kFewestColours && file.find("stuck") == std::string::npos)
            p.failures.push_back(fmt::format("{} looks blank: {} colours", file, colours.size()));
    }
}

// The real game server on a loopback port, with a fresh database and a clock that stands
// still: no turn runs out and no wait passes while the player is busy, and the computer
// moves as soon as the player's live link has joined the match.
struct Served {
    platform::testing::TempFolder folder;
    std::shared_ptr<zorv_server::ManualClock> clock =
        std::make_shared<zorv_server::ManualClock>(std::chrono::system_clock::now());
    std::unique_ptr<zorv_server::Server> server;

    std::string start() {
        auto store = zorv_server::store::open_sqlite(folder.path / "server.sqlite3");
        if (!store) return store.error();
        zorv_server::ServerOptions options;
        options.port = 0;
        options.threads = 2;
        options.hashing_threads = 1;
        options.matches.workers = 1;
        options.matches.computer_seed = kSeed;
        server = std::make_unique<zorv_server::Server>(options, std::move(*store), clock);
        if (auto started = server->start(); !started) return started.error();
        return {};
    }
};

using test::ScopedEnv;

TEST(Play, FromSignInThroughAMatchAgainstTheComputerToItsReplay) {
    Served served;
    ASSERT_EQ(served.start(), "");
    const fs::path data = served.folder.path / "data";
    fs::create_directories(data);
    Play play;
    play.folder = fs::path(ZORV_ARTEFACTS) / "play";
    fs::remove_all(play.folder);
    fs::create_directories(play.folder);
    play.steps = script();

    // The client finds the server through the environment, read when the plugin is built.
    const ScopedEnv server("ZORV_SERVER", served.server->base_url()), home("XDG_DATA_HOME", data.string()),
        mute("ZORV_MUTE", "1"), session("ZORV_SESSION", std::nullopt);
    int status = 0;
    {
        engine::App app;
        build(app);
        // Frames close together, each a fixed step of game time.
        app.insert_resource(engine::window::FramePacing{kLeastFrame, kLeastFrame});
        app.insert_resource(engine::TimeStep{kStep});
        // The match's deadlines are the server's clock's: the turn clock reads the same one.
        app.insert_resource(screen::hud::WallClock{[clock = served.clock] {
            return std::chrono::duration<double>(clock->now().time_since_epoch()).count();
        }});
        app.add_systems(engine::Last, [&play](engine::World& world) { drive(play, world); });
        app.add_systems(engine::Last, [&play](engine::MessageReader<engine::capture::Captured> shots) {
            keep_captures(play, std::move(shots));
        });
        status = app.run().status;
    }
    SDL_Quit();
    if (!play.failures.empty() && !play.match_id.empty()) {
        if (const auto held = served.server->runner().read(play.match_id, play.me))
            std::cout << fmt::format("  the server holds the match in phase {} at version {}, {} ready marks\n",
                                     held->state.phase, held->version, held->readyProfileIds.size());
    }
    served.server->stop();

    for (const auto& f : play.failures) ADD_FAILURE() << f;
    EXPECT_EQ(status, play.failures.empty() ? 0 : 1);
    EXPECT_EQ(play.at, play.steps.size()) << "steps done";
    EXPECT_TRUE(play.asked.empty()) << play.asked.size() << " pictures never came";
    for (const auto& t : play.timings)
        std::cout << "  " << t.step << ": " << t.frames << " frames, " << t.seconds << " s\n";
    std::cout << "  the match ended in round " << play.rounds_seen << "; pictures in " << play.folder << ":";
    for (const auto& w : play.written) std::cout << " " << w;
    std::cout << "\n";
}

}  // namespace
}  // namespace zorv_game
