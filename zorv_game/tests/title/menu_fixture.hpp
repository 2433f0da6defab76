/*
 * Runs menu actions through Navigation in a small engine app and turns the outcome into plain
 * lines a test can compare. press fills Script and updates the app once, follow_script follows the
 * actions in order and keeps the answers, and jobs drains the queued jobs, each written out by
 * describe. Built works apart from that: it runs a page builder in its own world and lists the
 * texts and actions found there. MenuTest changes XDG_DATA_HOME for the whole process while it
 * lives, so two of them must not be alive at once.
 */
#pragma once
// An engine app with every resource the menu dispatcher borrows, the online session from its
// test constructor (the test holds the job receiver) and a temporary data folder, so device
// preferences written by a row land in the test's own folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/app.hpp"
#include "navigation_resources.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/title/navigation.hpp"

namespace zorv_game::screen::title::testing {

// Each frame follows the actions queued here and records what follow answered.
struct Script {
    std::vector<Action> actions;
    std::vector<bool> handled;
};

// The action list is emptied afterwards, so a further update follows nothing twice. The answers
// stay until press clears them, and there is one per action, in the same order.
inline void follow_script(engine::ResMut<Script> script, Navigation navigation) {
    for (const auto& action : script->actions) script->handled.push_back(navigation.follow(action));
    script->actions.clear();
}

// The kind of a job and the fields a test checks, as one line.
inline std::string describe(const online::Job& job) {
    using online::Job;
    if (const auto* j = std::get_if<Job::CreateLobby>(&job.value)) return fmt::format("create leave={}", j->leave_current_lobby);
    if (const auto* j = std::get_if<Job::JoinByCode>(&job.value))
        return fmt::format("join {} leave={}", j->code, j->leave_current_lobby);
    // A search without a squad prints a dash in its place, so the line keeps its shape.
    if (const auto* j = std::get_if<Job::Search>(&job.value))
        return fmt::format("search {} {} leave={}", j->playlist_id, j->squad_id.value_or("-"), j->leave_current_lobby);
    // The brackets show where each value begins and ends, so outer spaces can be checked, as in [
    // two words ].
    if (const auto* j = std::get_if<Job::SignIn>(&job.value)) return fmt::format("sign_in [{}] [{}]", j->email, j->password.reveal());
    if (const auto* j = std::get_if<Job::Register>(&job.value)) return fmt::format("register [{}] [{}]", j->email, j->password.reveal());
    if (const auto* j = std::get_if<Job::CreateProfile>(&job.value))
        return fmt::format("create_profile {} {} {}", j->handle, j->primary_color, j->secondary_color);
    if (const auto* j = std::get_if<Job::UpdateProfile>(&job.value))
        return fmt::format("profile {} {} {} {} {} {}", j->profile_id, j->handle, j->primary_color, j->secondary_color,
                           j->avatar_bot, j->avatar_map);
    if (const auto* j = std::get_if<Job::PurchaseBot>(&job.value)) return fmt::format("purchase {} {}", j->profile_id, j->bot_definition_id);
    if (const auto* j = std::get_if<Job::LoadMatch>(&job.value)) return fmt::format("match {}", j->match_id);
    if (const auto* j = std::get_if<Job::LeaveLobby>(&job.value)) return fmt::format("leave {}", j->lobby_id);
    if (const auto* j = std::get_if<Job::ExitLobby>(&job.value)) return fmt::format("exit {}", j->lobby_id);
    if (const auto* j = std::get_if<Job::CloseLobby>(&job.value)) return fmt::format("close {}", j->lobby_id);
    if (const auto* j = std::get_if<Job::StartLobbyMatch>(&job.value)) return fmt::format("start {}", j->lobby_id);
    if (const auto* j = std::get_if<Job::Surrender>(&job.value)) return fmt::format("surrender {}", j->match_id);
    if (const auto* j = std::get_if<Job::DeleteSquad>(&job.value)) return fmt::format("delete_squad {}", j->squad_id);
    if (const auto* j = std::get_if<Job::CreateSquad>(&job.value))
        return fmt::format("create_squad {} [{}]", fmt::join(j->bot_definition_ids, ","), j->name.value_or("-"));
    // An edit is a variant inside the job's variant. An edit kind without a branch here leaves the
    // block and is described by its plain job name.
    if (const auto* j = std::get_if<Job::EditLobby>(&job.value)) {
        using online::LobbyEdit;
        const auto& e = j->edit.value;
        if (const auto* x = std::get_if<LobbyEdit::AddSeat>(&e)) return fmt::format("edit {} add {}", x->lobby_id, x->kind);
        if (const auto* x = std::get_if<LobbyEdit::RemoveSeat>(&e)) return fmt::format("edit {} remove {}", x->lobby_id, x->seat_id);
        if (const auto* x = std::get_if<LobbyEdit::ReturnToLobby>(&e)) return fmt::format("edit {} return", x->lobby_id);
        if (const auto* x = std::get_if<LobbyEdit::SetSeatSquad>(&e))
            return fmt::format("edit {} squad {} {}", x->lobby_id, x->seat_id, x->squad_id);
        if (const auto* x = std::get_if<LobbyEdit::SetSeatRandomSquad>(&e)) return fmt::format("edit {} random {}", x->lobby_id, x->seat_id);
        if (const auto* x = std::get_if<LobbyEdit::SetSeatDifficulty>(&e))
            return fmt::format("edit {} difficulty {} {}", x->lobby_id, x->seat_id, static_cast<int>(x->difficulty));
        if (const auto* x = std::get_if<LobbyEdit::UpdateSettings>(&e)) return fmt::format("edit {} update {}", x->lobby_id, x->update->json());
    }
    // index() picks the name, so the list must follow the order of the alternatives in Job's
    // variant. Kinds described above still need their entry, or the names after them would shift.
    // A job kind added to the variant needs an entry at the same position, since the lookup does
    // not check the range.
    constexpr const char* kNames[] = {"resume", "check_update", "register", "sign_in", "sign_out", "create_profile",
                                      "save_volumes", "save_tutorial", "save_ai_defaults", "hangar", "history",
                                      "replay", "create_squad", "update_squad", "delete_squad", "make_default",
                                      "purchase", "profile", "create", "join", "find_session_lobby", "edit",
                                      "leave", "exit", "close", "start", "tutorial", "playlists", "search",
                                      "cancel_search", "play_against_ai", "command", "match", "surrender"};
    return kNames[job.value.index()];
}

// A page built by a builder into a world of its own, and what its tree shows.
struct Built {
    engine::World world;
    engine::Entity root;

    // The builder's spawns are recorded through commands and reach the world when the queue is
    // applied, so the apply has to come after the builder and before anything reads the tree.
    template <class F>
    explicit Built(F&& builder) {
        root = world.spawn();
        engine::CommandQueue queue;
        engine::Commands commands(world, queue);
        engine::ChildSpawner spawner(commands, root);
        std::forward<F>(builder)(spawner);
        queue.apply(world);
    }
    // Every text in tree order.
    std::vector<std::string> texts(engine::Entity e) const {
        std::vector<std::string> out;
        // Each span is a line of its own, and an entity's own spans come before those of its
        // children.
        if (const auto* t = world.get<engine::ui::Text>(e))
            for (const auto& span : t->spans) out.push_back(span.text);
        for (const engine::Entity child : world.children(e))
            for (auto& line : texts(child)) out.push_back(std::move(line));
        return out;
    }
    std::vector<std::string> texts() const { return texts(root); }
    // The actions of the buttons in tree order.
    std::vector<Action> actions(engine::Entity e) const {
        std::vector<Action> out;
        // An Action on an entity without a Button is passed over, but its children are still
        // searched.
        if (world.get<Button>(e))
            if (const auto* a = world.get<Action>(e)) out.push_back(*a);
        for (const engine::Entity child : world.children(e))
            for (const auto& a : actions(child)) out.push_back(a);
        return out;
    }
    std::vector<Action> actions() const { return actions(root); }
    // The entities under e that carry T, in tree order.
    template <class T>
    std::vector<engine::Entity> with(engine::Entity e) const {
        std::vector<engine::Entity> out;
        if (world.get<T>(e)) out.push_back(e);
        for (const engine::Entity child : world.children(e))
            for (const auto found : with<T>(child)) out.push_back(found);
        return out;
    }
};

class MenuTest : public ::testing::Test {
protected:
    MenuTest() : session_(online::Online::for_tests()) {
        // The process id keeps test programs that run side by side apart. Tests in one process can
        // get the same name, so the folder is removed and made anew each time.
        root_ = std::filesystem::temp_directory_path() /
                fmt::format("zorv-menu-{}-{}", ::getpid(), ::testing::UnitTest::GetInstance()->random_seed());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        const char* old = std::getenv("XDG_DATA_HOME");
        // The value is copied now because the pointer from getenv may not outlast the setenv
        // below. An empty optional records that the variable was unset, which is not the same as
        // set to an empty text.
        saved_home_ = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("XDG_DATA_HOME", root_.c_str(), 1);

        app.insert_resource(Screen::Title);
        // The session moves into the app, while session_.jobs, the receiving end, stays here for
        // jobs() to drain.
        screen::testing::insert_navigation_resources(app, std::move(session_.online));
        app.init_resource<Script>();
        app.add_systems(engine::Update, follow_script);
        // With this starter an update action gets false for an answer and no updater is launched
        // from a test.
        set_update_starter([](std::string_view) { return false; });
    }
    ~MenuTest() override {
        // Restores the variable as it was found, or removes it if there was none, so the next test
        // does not inherit a folder that is about to go.
        if (saved_home_) ::setenv("XDG_DATA_HOME", saved_home_->c_str(), 1);
        else ::unsetenv("XDG_DATA_HOME");
        std::filesystem::remove_all(root_);
    }

    // Follows the actions in one frame; what follow answered for the last.
    bool press(std::initializer_list<Action> actions) {
        auto& script = app.world().resource_mut<Script>().get();
        script.actions.assign(actions);
        // Cleared so that back() below answers for this call. The list needs at least one action,
        // since back() on an empty vector is undefined.
        script.handled.clear();
        app.update();
        return app.world().resource<Script>().handled.back();
    }
    bool press(Action action) { return press({action}); }

    // The jobs queued since the last call, one line each.
    std::vector<std::string> jobs() {
        std::vector<std::string> lines;
        for (const auto& job : session_.jobs.drain()) lines.push_back(describe(job));
        return lines;
    }

    // The reference leads into the app's world, so a write is there for the next frame. Where a
    // change of the resource must be noticed, the page tests also call mark_changed.
    template <class T>
    T& get() { return app.world().resource_mut<T>().get(); }
    online::Online& session() { return get<online::Online>(); }
    Screen page() { return app.world().resource<Screen>(); }
    std::filesystem::path data_folder() const { return root_ / "ZORV"; }

    // A signed-in account with a profile "p1" holding `coins`.
    void sign_in(std::int32_t coins = 0) {
        // Fills the session directly instead of going through a sign-in request, so no job is
        // queued.
        session().account_id = "a1";
        zorv_server_api::Profile profile;
        profile.id = "p1";
        profile.handle = "pilot";
        profile.coins = coins;
        session().profile = profile;
    }

    // A lobby "L1" with code "ABC234", hosted by `host`, with seats of the given kinds and controllers.
    zorv_server_api::Lobby& lobby_record(std::string host, std::vector<std::pair<std::string, std::string>> seats,
                                         std::string status = "open") {
        zorv_server_api::Lobby record;
        record.id = "L1";
        record.code = "ABC234";
        record.hostProfileId = std::move(host);
        record.status = std::move(status);
        for (std::size_t i = 0; i < seats.size(); ++i) {
            zorv_server_api::Seat seat;
            seat.id = fmt::format("s{}", i);
            seat.kind = seats[i].first;
            seat.controllerProfileId = seats[i].second;
            // A player seat names the same profile twice, as controller and as player. An AI seat
            // has just the controller: {"ai", "p1"} is an AI seat that p1 controls.
            if (seat.kind == "player") seat.profileId = seats[i].second;
            record.seats.push_back(std::move(seat));
        }
        session().lobby = std::move(record);
        // The reference points into the session's own record, so a test can go on editing it until
        // the lobby is replaced or reset.
        return *session().lobby;
    }

    engine::App app;
    online::Online::ForTests session_;

private:
    std::filesystem::path root_;
    std::optional<std::string> saved_home_;
};

}  // namespace zorv_game::screen::title::testing
