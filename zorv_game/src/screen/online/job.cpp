/*
 * Runs one server job from start to end: a Job goes in, its requests are made in order through the
 * Client, and one Reply comes out. run_job visits the variant with Runner, whose overload for that
 * kind makes the calls and turns the result into the matching Reply. The first error ends the job
 * as a Reply::Failed with a label, except for history and replay, which carry their error inside
 * their own reply. No job state is kept here between runs; what lasts, such as the sign-in, is
 * with the client.
 */
#include "zorv_game/screen/online/job.hpp"

#include <limits>
#include <type_traits>

#include "engine/check.hpp"
#include "zorv_game/net/client_replies.hpp"
#include "zorv_game/net/paths.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::online {
namespace {

namespace api = zorv_server_api;
namespace paths = net::client::paths;
using net::client::AnyJson;
using net::client::Client;
using net::client::NetError;
using net::client::Result;
using net::client::erased::record;

// By job kind, in the variant's order; Command is labelled by its command kind.
using Label = std::optional<std::string_view>;
// Looked up by the variant's index, so a new job kind needs its entry at the same position as in
// Job::value. The three empty entries are the kinds that never build a Reply::Failed below:
// sign-out has no failing branch, and history and replay pass their error on inside their own
// reply.
constexpr std::array<Label, 34> kLabels = {
    Label("resume"),  // Resume
    Label("update"),  // CheckUpdate
    Label("register"),  // Register
    Label("sign_in"),  // SignIn
    std::nullopt,  // SignOut
    Label("profile"),  // CreateProfile
    Label("settings"),  // SaveVolumes
    Label("settings"),  // SaveTutorialChoice
    Label("settings"),  // SaveAiDefaults
    Label("hangar"),  // LoadHangar
    std::nullopt,  // LoadHistory
    std::nullopt,  // LoadReplay
    Label("squad"),  // CreateSquad
    Label("squad"),  // UpdateSquad
    Label("squad"),  // DeleteSquad
    Label("squad"),  // MakeDefaultSquad
    Label("purchase"),  // PurchaseBot
    Label("profile"),  // UpdateProfile
    Label("create"),  // CreateLobby
    Label("join"),  // JoinByCode
    Label("find"),  // FindSessionLobby
    Label("lobby"),  // EditLobby
    Label("leave"),  // LeaveLobby
    Label("leave"),  // ExitLobby
    Label("leave"),  // CloseLobby
    Label("start"),  // StartLobbyMatch
    Label("tutorial"),  // StartTutorial
    Label("playlists"),  // LoadPlaylists
    Label("search"),  // Search
    Label("cancel"),  // CancelSearch
    Label("ai"),  // PlayAgainstAi
    Label("command"),  // Command
    Label("match"),  // LoadMatch
    Label("surrender"),  // Surrender
};
// Catches a missing or extra entry at compile time, but not two entries in the wrong order.
static_assert(kLabels.size() == std::variant_size_v<decltype(Job::value)>);

std::string_view command_label(const MatchJob& command) {
    switch (command.variant) {
        case MatchJob::Ready: return "ready";
        case MatchJob::Watched: return "watched";
        default: return "command";
    }
}

// A robot index as the contract's int32; a larger one is a broken invariant.
std::int32_t robot_index(std::size_t robot) {
    engine::ensure(robot <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()),
                   "a match's numbers fit the contract's int32");
    return static_cast<std::int32_t>(robot);
}

api::Position cell(std::int8_t x, std::int8_t y) { return {x, y}; }

// Place, order, pass and undo carry the expected version; upgrade and team undo leave it empty.
// Ready and watched must not get here: the Job::Command overload sends them by other calls first,
// and the fail at the end catches a caller that lets one through.
net::client::Command command_body(const MatchJob& job, std::int64_t expected_version) {
    switch (job.variant) {
        case MatchJob::Place:
            return api::PlaceCommand{expected_version, cell(job.x, job.y), robot_index(job.robot)};
        case MatchJob::Order: {
            api::OrderCommand order;
            order.destination = cell(job.x, job.y);
            order.expectedVersion = expected_version;
            order.robot = robot_index(job.robot);
            // The first action is spread over the order's own fields, while the second nests whole
            // in followUp. Without a first action those four fields stay as the OrderCommand was
            // built, so an order with neither action sets just destination, version and robot.
            if (job.first) {
                const auto keys = zorv_rules::wire::action(*job.first);
                order.direction = keys.direction;
                order.distance = keys.distance;
                order.repair = keys.repair;
                order.target = keys.target;
            }
            if (job.second) order.followUp = zorv_rules::wire::action(*job.second);
            return order;
        }
        case MatchJob::Pass: return api::PassCommand{expected_version};
        case MatchJob::Undo: return api::UndoCommand{expected_version, std::nullopt};
        case MatchJob::Upgrade: return api::UpgradeCommand{std::nullopt, robot_index(job.robot), job.upgrade};
        // UndoCommand is filled in two ways: Undo gives a version and no team, UndoTeam a team and
        // no version.
        case MatchJob::UndoTeam: return api::UndoCommand{std::nullopt, static_cast<std::int32_t>(job.team)};
        case MatchJob::Ready:
        case MatchJob::Watched: break;
    }
    engine::fail("a ready or watched command has no submit body");
}

// One overload per job kind, picked by std::visit; a kind without one does not compile. It borrows
// the client, which has to outlive the run.
struct Runner {
    Client& client;

    // The first error ends the job with the label.
    static Reply failed(std::string_view label, NetError error) {
        return {Reply::Failed{std::string(label), std::move(error)}};
    }

    // If no path can be built from the id, its error comes back and no request is made; get and
    // post do the same.
    Result<api::Profile> patch_profile(const std::string& profile_id, const api::ProfileUpdate& update) {
        auto path = paths::profile(profile_id);
        if (!path) return std::unexpected(std::move(path.error()));
        const auto body = record(update);
        return client.call_json<api::Profile>("PATCH", *path, &body);
    }

    // Takes the path builder's result as it is, so callers need not check it. The reply body is
    // read as AnyJson and dropped: only success or the error goes back.
    Result<void> post(Result<std::string> path) {
        if (!path) return std::unexpected(std::move(path.error()));
        auto reply = client.call_json<AnyJson>("POST", *path);
        if (!reply) return std::unexpected(std::move(reply.error()));
        return {};
    }

    template <class R>
    Result<R> get(Result<std::string> path) {
        if (!path) return std::unexpected(std::move(path.error()));
        return client.call_json<R>("GET", *path);
    }

    // A two-step save: the call, then the hangar read; `make` builds the reply from both.
    template <class First, class Make>
    Reply then_hangar(std::string_view label, Result<First> first, Make make) {
        if (!first) return failed(label, std::move(first.error()));
        // The save has already run as the caller's argument, so this read comes after it. If just
        // the read fails, the reply is still a Failed, though the save itself went through.
        auto hangar = client.hangar();
        if (!hangar) return failed(label, std::move(hangar.error()));
        // A save with no value, such as a squad's deletion, has nothing to pass on, so its make
        // takes the hangar alone.
        if constexpr (std::is_void_v<First>) {
            return make(std::move(*hangar));
        } else {
            return make(std::move(*first), std::move(*hangar));
        }
    }

    template <class R, class Make>
    static Reply wrap(std::string_view label, Result<R> result, Make make) {
        if (!result) return failed(label, std::move(result.error()));
        // Must be decided at compile time: a Result<void> has no value to move, so the other
        // branch would not compile for it.
        if constexpr (std::is_void_v<R>) {
            return make();
        } else {
            return make(std::move(*result));
        }
    }

    Reply operator()(Job::Resume) {
        auto resumed = client.resume();
        if (!resumed) return failed("resume", std::move(resumed.error()));
        // Nothing to resume is no error: the job succeeds with an empty session and the session
        // read is skipped.
        if (!*resumed) return {Reply::Session{}};
        return wrap("resume", client.game_session(), [](api::GameSession s) { return Reply{Reply::Session{std::move(s)}}; });
    }
    Reply operator()(Job::CheckUpdate) {
        return wrap("update", client.latest_build(),
                    [](std::optional<std::string> v) { return Reply{Reply::LatestBuild{std::move(v)}}; });
    }
    // Three requests under one label: make the account, log in with the same details, then read
    // the session. A failure in the last two comes after the account was made.
    Reply operator()(Job::Register& job) {
        if (auto made = client.register_(job.email, job.password); !made) return failed("register", std::move(made.error()));
        if (auto in = client.login(job.email, job.password); !in) return failed("register", std::move(in.error()));
        return signed_in("register");
    }
    Reply operator()(Job::SignIn& job) {
        if (auto in = client.login(job.email, job.password); !in) return failed("sign_in", std::move(in.error()));
        return signed_in("sign_in");
    }
    // The sign-in is kept only when its session comes back too, so a failed one is not
    // resumed silently on the next start.
    Reply signed_in(std::string_view label) {
        auto session = client.game_session();
        if (!session) {
            client.sign_out();
            return failed(label, std::move(session.error()));
        }
        return {Reply::Session{std::move(*session)}};
    }
    Reply operator()(Job::SignOut) {
        client.sign_out();
        return {Reply::SignedOut{}};
    }
    Reply operator()(Job::CreateProfile& job) {
        return wrap("profile", client.create_profile(job.handle, job.primary_color, job.secondary_color),
                    [](api::Profile p) { return Reply{Reply::Profile{std::move(p)}}; });
    }
    // The profile that comes back is dropped and only the save is reported; UpdateProfile goes
    // through the same patch_profile but hands the new profile on.
    Reply settings_saved(const std::string& profile_id, const api::ProfileUpdate& update) {
        return wrap("settings", patch_profile(profile_id, update), [](api::Profile) { return Reply{Reply::SettingsSaved{}}; });
    }
    Reply operator()(Job::SaveVolumes& job) {
        api::ProfileUpdate update;
        update.musicVolume = job.music_volume;
        update.effectsVolume = job.effects_volume;
        return settings_saved(job.profile_id, update);
    }
    Reply operator()(Job::SaveTutorialChoice& job) {
        api::ProfileUpdate update;
        update.showTutorial = job.show_tutorial;
        return settings_saved(job.profile_id, update);
    }
    Reply operator()(Job::SaveAiDefaults& job) {
        api::ProfileUpdate update;
        update.defaultAiSquad = std::string(api::wire_text(job.ai_squad));
        update.defaultAiDifficulty = std::string(difficulty_name(job.difficulty));
        return settings_saved(job.profile_id, update);
    }
    Reply operator()(Job::LoadHangar) {
        return wrap("hangar", client.hangar(), [](api::Hangar h) { return Reply{Reply::Hangar{std::move(h)}}; });
    }
    Reply operator()(Job::LoadHistory& job) {
        // The result goes in whole, value or error, next to the request it answers, so the
        // receiver can tell which load it belongs to even when it failed.
        return {Reply::History{job.request, client.match_history(job.profile_id, job.page_size, job.page_token)}};
    }
    Reply operator()(Job::LoadReplay& job) {
        auto replay = client.match_replay(job.match_id);
        // The error here only fills the field until one of the two branches replaces it. The match
        // id goes along either way, so a failed load still names its match.
        Reply::Replay reply{std::unexpected(NetError{}), job.match_id};
        if (replay) {
            reply.result = std::make_unique<api::MatchReplay>(std::move(*replay));
        } else {
            reply.result = std::unexpected(std::move(replay.error()));
        }
        return {std::move(reply)};
    }
    Reply operator()(Job::CreateSquad& job) {
        const api::SquadCreate squad{job.bot_definition_ids, job.name};
        const auto body = record(squad);
        auto path = paths::squads(job.profile_id);
        // A bad path becomes a failed save, so then_hangar reports it without a request. The
        // second arm is spelled out as a Result<api::Squad> so that both arms have one type.
        auto saved = path ? client.call_json<api::Squad>("POST", *path, &body) : Result<api::Squad>(std::unexpected(path.error()));
        return then_hangar("squad", std::move(saved), [](api::Squad s, api::Hangar h) {
            return Reply{Reply::SquadSaved{std::move(s.id), std::move(h)}};
        });
    }
    Reply operator()(Job::UpdateSquad& job) {
        api::SquadUpdate update;
        update.botDefinitionIds = job.bot_definition_ids;
        update.name = job.name;
        return then_hangar("squad", client.update_squad(job.profile_id, job.squad_id, update), [](api::Squad s, api::Hangar h) {
            return Reply{Reply::SquadSaved{std::move(s.id), std::move(h)}};
        });
    }
    Reply operator()(Job::DeleteSquad& job) {
        return then_hangar("squad", client.delete_squad(job.profile_id, job.squad_id),
                           [](api::Hangar h) { return Reply{Reply::Hangar{std::move(h)}}; });
    }
    Reply operator()(Job::MakeDefaultSquad& job) {
        return then_hangar("squad", client.make_default_squad(job.profile_id, job.squad_id),
                           [](api::Squad, api::Hangar h) { return Reply{Reply::Hangar{std::move(h)}}; });
    }
    Reply operator()(Job::PurchaseBot& job) {
        // make runs before then_hangar returns, so holding job by reference is enough.
        return then_hangar("purchase", client.purchase_bot(job.profile_id, job.bot_definition_id),
                           [&](api::BotPurchaseResult r, api::Hangar h) {
                               return Reply{Reply::Purchased{job.bot_definition_id, std::move(r.profile), std::move(h)}};
                           });
    }
    Reply operator()(Job::UpdateProfile& job) {
        api::ProfileUpdate update;
        update.avatarBot = job.avatar_bot;
        update.avatarMap = job.avatar_map;
        update.handle = job.handle;
        update.primaryColor = job.primary_color;
        update.secondaryColor = job.secondary_color;
        return wrap("profile", patch_profile(job.profile_id, update),
                    [](api::Profile p) { return Reply{Reply::Profile{std::move(p)}}; });
    }
    static Reply lobby(std::string_view label, Result<api::Lobby> lobby) {
        return wrap(label, std::move(lobby), [](api::Lobby l) { return Reply{Reply::Lobby{std::move(l)}}; });
    }
    Reply operator()(Job::CreateLobby& job) { return lobby("create", client.create_lobby(job.leave_current_lobby)); }
    Reply operator()(Job::JoinByCode& job) {
        auto found = client.find_lobby(job.code);
        if (!found) return failed("join", std::move(found.error()));
        // A code that matches nothing is an answer, not a failure, and goes back with the code.
        // For a match the code is sent again with the lobby's id.
        if (!*found) return {Reply::NoLobby{job.code}};
        return lobby("join", client.join_lobby((*found)->id, job.code, job.leave_current_lobby));
    }
    Reply operator()(Job::FindSessionLobby) {
        auto session = client.game_session();
        if (!session) return failed("find", std::move(session.error()));
        // A session outside any lobby gives an empty SessionLobby and no second request.
        if (!session->lobbyId) return {Reply::SessionLobby{}};
        return wrap("find", get<api::Lobby>(paths::lobby(*session->lobbyId)),
                    [](api::Lobby l) { return Reply{Reply::SessionLobby{std::move(l)}}; });
    }
    Reply operator()(Job::EditLobby& job) {
        // The explicit return type gives std::visit the same type for each edit kind. The last
        // else takes whatever kind is left, so a new LobbyEdit kind needs its branch above it.
        auto edited = std::visit(
            [&](auto& e) -> Result<api::Lobby> {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, LobbyEdit::AddSeat>) {
                    // Only the exact text ai gives an AI seat; guest, AI in capitals or an empty
                    // kind all give a guest.
                    const auto kind = e.kind == "ai" ? api::SeatKind::Ai : api::SeatKind::Guest;
                    return client.add_seat(e.lobby_id, kind);
                } else if constexpr (std::is_same_v<E, LobbyEdit::RemoveSeat>) {
                    return client.remove_seat(e.lobby_id, e.seat_id);
                } else if constexpr (std::is_same_v<E, LobbyEdit::ReturnToLobby>) {
                    return client.return_to_lobby(e.lobby_id);
                } else if constexpr (std::is_same_v<E, LobbyEdit::SetSeatSquad>) {
                    return client.set_seat_squad(e.lobby_id, e.seat_id, e.squad_id);
                } else if constexpr (std::is_same_v<E, LobbyEdit::SetSeatRandomSquad>) {
                    return client.set_seat_random_squad(e.lobby_id, e.seat_id);
                } else if constexpr (std::is_same_v<E, LobbyEdit::SetSeatDifficulty>) {
                    return client.set_seat_difficulty(e.lobby_id, e.seat_id, difficulty_name(e.difficulty));
                } else {
                    // An edit without an update still makes the call, with an empty LobbyUpdate.
                    return client.update_lobby(e.lobby_id, e.update ? *e.update : api::LobbyUpdate{});
                }
            },
            job.edit.value);
        return lobby("lobby", std::move(edited));
    }
    static Reply done(std::string_view label, Result<void> r) {
        return wrap(label, std::move(r), [] { return Reply{Reply::Done{}}; });
    }
    Reply operator()(Job::LeaveLobby& job) { return done("leave", post(paths::leave_lobby(job.lobby_id))); }
    Reply operator()(Job::ExitLobby& job) { return done("leave", post(paths::exit_lobby(job.lobby_id))); }
    Reply operator()(Job::CloseLobby& job) { return done("leave", client.delete_lobby(job.lobby_id)); }
    static Reply match(std::string_view label, Result<api::Match> m) {
        return wrap(label, std::move(m), [](api::Match x) { return Reply{Reply::Match{std::move(x)}}; });
    }
    Reply operator()(Job::StartLobbyMatch& job) {
        auto path = paths::start_lobby(job.lobby_id);
        if (!path) return failed("start", std::move(path.error()));
        return match("start", client.call_json<api::Match>("POST", *path));
    }
    Reply operator()(Job::StartTutorial) { return match("tutorial", client.start_tutorial()); }
    Reply operator()(Job::LoadPlaylists) {
        return wrap("playlists", client.playlists(),
                    [](std::vector<api::Playlist> p) { return Reply{Reply::Playlists{std::move(p)}}; });
    }
    Reply operator()(Job::Search& job) {
        return wrap("search", client.search(job.playlist_id, job.squad_id, job.leave_current_lobby),
                    [](api::MatchmakingSearch s) { return Reply{Reply::Search{std::move(s)}}; });
    }
    Reply operator()(Job::CancelSearch) { return done("cancel", client.call(paths::matchmaking)); }
    Reply operator()(Job::PlayAgainstAi) { return match("ai", client.play_against_ai()); }
    Reply operator()(Job::Command& job) {
        const std::string_view label = command_label(job.command);
        const auto updated = [](api::Match m) { return Reply{Reply::MatchUpdated{std::move(m)}}; };
        // These two must branch off before command_body, which fails on them. Ready sends the
        // version held in the command, while submitted commands use the job's own. Both give back
        // the whole match, where a submit gives a command result.
        if (job.command.variant == MatchJob::Ready) return wrap(label, client.ready(job.match_id, job.command.expected_version), updated);
        if (job.command.variant == MatchJob::Watched) return wrap(label, client.watched(job.match_id), updated);
        return wrap(label, client.submit(job.match_id, command_body(job.command, job.expected_version)),
                    [](api::MatchCommandResult r) { return Reply{Reply::CommandResult{std::move(r)}}; });
    }
    Reply operator()(Job::LoadMatch& job) { return match("match", get<api::Match>(paths::match(job.match_id))); }
    Reply operator()(Job::Surrender& job) { return done("surrender", post(paths::surrender(job.match_id))); }
};

}  // namespace

std::optional<std::string_view> label(const Job& job) {
    // Checked first because the table has a single entry for the Command kind; that entry only
    // holds its place in the order.
    if (const auto* command = std::get_if<Job::Command>(&job.value)) return command_label(command->command);
    return kLabels[job.value.index()];
}

// The job is taken by value so that the overloads can bind to it as a mutable reference. The call
// returns the reply itself and so lasts as long as the job's requests.
Reply run_job(Client& client, Job job) { return std::visit(Runner{client}, job.value); }

}  // namespace zorv_game::screen::online
