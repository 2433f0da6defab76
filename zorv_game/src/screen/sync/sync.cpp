/*
 * Brings the server's answers and live events into the game once per frame. sync_frame first
 * applies finished replies, then the session rules that decide whether the player must sign in,
 * then events drained from the lobby, match and search links, and last the seat check. Frame holds
 * the state these steps share and writes through to the caller's page and mixer. Work that needs
 * another round trip is sent as a Job and comes back as a reply in a later batch, while Next
 * remembers what the player wanted to do until sign-in is complete.
 */
#include "zorv_game/screen/sync/sync.hpp"

#include <algorithm>
#include <limits>

#include "account_records/profile.hpp"
#include "engine/log.hpp"
#include "zorv_game/net/install.hpp"
#include "zorv_game/net/wire.hpp"
#include "zorv_game/screen/online/match_sync.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::online {
namespace {

namespace api = zorv_server_api;
using title::Screen;
constexpr std::string_view kTarget = "zorv_game::screen::online";

constexpr std::string_view kLobbyClosed = "The host closed the lobby.";
constexpr std::string_view kSeatLost = "You no longer have a seat in that lobby.";
constexpr std::string_view kSessionEnded = "Your session ended. Sign in again to return to the match.";

// The version text comes from the given bundle folder when one is set, otherwise from the default
// place. An empty result is what keeps sync_frame from asking for updates.
std::optional<std::string> local_label(const Online& online) {
    return online.bundle_folder ? net::install::bundle_text(*online.bundle_folder, "version.txt")
                                : net::install::bundle_text("version.txt");
}

bool signed_out(const net::client::NetError& error) { return error.is<net::client::NetError::SignedOut>(); }

// False for errors that did not come as a server reply, since those carry no code to compare.
bool server_code(const net::client::NetError& error, std::string_view code) {
    const auto* server = error.get<net::client::NetError::Server>();
    return server && server->code == code;
}

// Lets go of everything tied to a signed-in session: lobby, match link and search. The account
// itself is untouched; callers deal with that through forget_account.
void drop_links(Online& online) {
    online.lobby_link.reset();
    online.lobby.reset();
    online.lobby_pending = false;
    online.match_link.reset();
    online.end_search();
}

// One frame's working set. The handlers run one at a time over the same state, so each sees what
// earlier replies or events in the frame have changed.
struct Frame {
    Online& online;
    Synced out;

    // Undoes the waiting state that belongs to the failed call, chosen by its label, and shows a
    // notice where the player should know. A lost session is handled first, whichever call
    // revealed it, apart from the update check.
    void failed(const Reply::Failed& f) {
        const std::string_view label = f.label;
        // The update check carries no token: its 401 says nothing about this session.
        if (signed_out(f.error) && label != "update") online.forget_account();
        engine::log::warn(kTarget, "server call ({}) failed: {}", f.label, f.error.log_text());
        const auto say = [&] { online.notice = f.error.message(); };
        if (label == "resume") {
            // Set on failure too: sync_frame holds back the session rules until resume has been
            // answered, and would otherwise wait for good.
            online.resumed = true;
            // Being signed out at start is an ordinary case, so it brings the sign-in page without
            // an error text.
            if (!signed_out(f.error)) say();
        } else if (label == "update" || label == "cancel" || label == "settings" || label == "leave") {
        } else if (label == "ai") {
            online.ai_requested = false;
            say();
        } else if (label == "tutorial") {
            online.tutorial_requested = false;
            say();
        } else if (label == "search") {
            online.end_search();
            say();
        } else if (label == "lobby") {
            online.lobby_pending = false;
            say();
        } else if (label == "create" || label == "join") {
            online.lobby_pending = false;
            // Asks which lobby the session is in, since the server may know of one the client does
            // not hold. The answer also settles the pending switch stored below.
            online.send(Job{Job::FindSessionLobby{}});
            if (server_code(f.error, "already_in_lobby")) {
                online.notice.reset();
                // The wish to create or join is put aside rather than dropped; session_lobby or a
                // failed "find" takes it up again.
                out.lobby.pending = label == "create" ? lobby::Switch{lobby::Switch::Create{}}
                                                      : lobby::Switch{lobby::Switch::Join{out.lobby.code}};
            } else {
                say();
            }
        } else if (label == "find") {
            // The current lobby could not be looked up, so the player is asked before anything is
            // left. The exchange empties the slot, so the same switch cannot be raised twice.
            if (auto pending = std::exchange(out.lobby.pending, std::nullopt))
                out.lobby.ask_to_switch(std::move(*pending), out.page);
        } else if (label == "ready" || label == "watched" || label == "command") {
            if (server_code(f.error, "lobby_closed")) {
                online.drop_lobby(out.page, std::string(kLobbyClosed));
            } else if (out.state.online) {
                // Clearing the sent mark ends the wait for this call. After a failed command the
                // match is also loaded again, to bring the board back in step with the server.
                out.state.online->sent.reset();
                if (label == "command") online.send(Job{Job::LoadMatch{out.state.online->id}});
            }
        } else {
            say();
        }
    }

    // Takes over the account and profile the server reports. The profile must be stored before
    // advance runs at the end, because advance sends a player without one to CompleteProfile.
    void session(const Reply::Session& r) {
        online.resumed = true;
        online.notice.reset();
        if (!r.session) {
            online.forget_account();
            return;
        }
        const api::GameSession& s = *r.session;
        // Data held for another account is dropped before the new id is stored, so the two are not
        // mixed.
        if (!online.account_id || *online.account_id != s.accountId) online.forget_account();
        online.account_id = s.accountId;
        if (s.profile) {
            out.mixer.music = api::mixer_level(s.profile->musicVolume);
            out.mixer.effects = api::mixer_level(s.profile->effectsVolume);
        }
        online.profile = s.profile;
        if (online.profile && !online.hangar) online.send(Job{Job::LoadHangar{}});
        // A last map that is missing or unknown is replaced by a default.
        online.last_map = zorv_rules::wire::map_or_default(s.lastMap);
        if (s.lobbyId) online.send(Job{Job::FindSessionLobby{}});
        out.next.advance(online, out.page);
    }

    void session_lobby(const Reply::SessionLobby& r) {
        // Settles a create or join that met "already_in_lobby". With no lobby left, or one the
        // player hosts alone, the switch goes ahead at once; a running match or other players in
        // the lobby lead to a question first.
        if (auto pending = std::exchange(out.lobby.pending, std::nullopt)) {
            if (!online.profile || !r.lobby)
                pending->enter(online, out.page, true);
            else if (r.lobby->status == "match_in_progress")
                out.lobby.ask_to_switch(std::move(*pending), out.page);
            else if (net::wire::LobbyExt::hosted_alone(*r.lobby, online.profile->id))
                pending->enter(online, out.page, true);
            else
                out.lobby.ask_to_switch(std::move(*pending), out.page);
        }
        // Picks up a lobby the session already belongs to, but not over one that is held or still
        // awaited.
        if (r.lobby && !online.lobby && !online.lobby_pending) online.follow(*r.lobby);
    }

    // Guards against late replies: after a change of account, a hangar or purchase for the earlier
    // profile is ignored.
    bool for_held_profile(const api::Profile& other) const { return online.profile && online.profile->id == other.id; }

    // Sends each reply to the branch for its type. A return inside the lambda ends the handling of
    // this reply only, not of the frame's batch.
    void reply(Reply r) {
        std::visit(
            [&](auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, Reply::LatestBuild>) {
                    const auto local = local_label(online);
                    // The test is for a different version, not a higher one, and a client without
                    // a version text counts as different.
                    if (v.version && (!local || *local != *v.version)) {
                        online.newer_build = v.version;
                        engine::log::info(kTarget, "build {} is ready; this is {}", *v.version,
                                          local ? *local : std::string("a repository build"));
                    } else {
                        online.newer_build.reset();
                    }
                } else if constexpr (std::is_same_v<V, Reply::Playlists>) {
                    online.playlists = std::move(v.playlists);
                } else if constexpr (std::is_same_v<V, Reply::Search>) {
                    // A reply for a playlist the player is no longer searching is dropped. The
                    // live link is opened with the first matching reply and kept for later ones.
                    if (online.search_playlist && *online.search_playlist == v.search.playlistId) {
                        if (!online.search_link)
                            online.search_link = net::live::LiveLink::matchmaking(online.client, online.link_timing);
                        online.search = std::move(v.search);
                    }
                } else if constexpr (std::is_same_v<V, Reply::Hangar>) {
                    if (for_held_profile(v.hangar.profile)) online.hangar = std::move(v.hangar);
                } else if constexpr (std::is_same_v<V, Reply::History>) {
                    // History and replay replies carry their own errors and do not pass through
                    // failed, so a lost session has to be noticed here.
                    if (!v.result && signed_out(v.result.error())) online.forget_account();
                    out.history.receive(online, v.request, std::move(v.result));
                } else if constexpr (std::is_same_v<V, Reply::Replay>) {
                    if (!v.result && signed_out(v.result.error())) online.forget_account();
                    out.history.receive_replay(std::move(v.match_id), std::move(v.result));
                } else if constexpr (std::is_same_v<V, Reply::SquadSaved>) {
                    if (for_held_profile(v.hangar.profile)) {
                        online.notice.reset();
                        online.hangar = std::move(v.hangar);
                        online.saved_squad = std::move(v.squad_id);
                    }
                } else if constexpr (std::is_same_v<V, Reply::Purchased>) {
                    if (for_held_profile(v.profile)) {
                        online.notice.reset();
                        // The coins are read before the next line replaces the profile. With 500
                        // held and a reply showing 350, the purchase records 500, the balance
                        // before buying.
                        online.purchase = std::pair{std::move(v.bot_definition_id), online.profile->coins};
                        online.profile = std::move(v.profile);
                        online.hangar = std::move(v.hangar);
                    }
                } else if constexpr (std::is_same_v<V, Reply::Session>) {
                    session(v);
                } else if constexpr (std::is_same_v<V, Reply::SignedOut>) {
                    online.forget_account();
                    drop_links(online);
                } else if constexpr (std::is_same_v<V, Reply::Profile>) {
                    online.notice.reset();
                    online.profile = std::move(v.profile);
                    // The hangar needs a profile, so a newly completed one is the moment to load
                    // it.
                    if (!online.hangar) online.send(Job{Job::LoadHangar{}});
                    out.next.advance(online, out.page);
                } else if constexpr (std::is_same_v<V, Reply::Lobby>) {
                    const bool held = online.lobby && online.lobby->id == v.lobby.id;
                    // Accepts the lobby already held, or a first one while a create or join is
                    // waiting. Anything else is a late answer and would pull the player into a
                    // lobby they did not ask for.
                    if (!held && (online.lobby || !online.lobby_pending)) return;
                    online.notice.reset();
                    // The flag is read and cleared together. The page moves only if the player is
                    // still on a lobby page, so someone who went elsewhere stays there.
                    const bool was_pending = std::exchange(online.lobby_pending, false);
                    if (was_pending && (out.page == Screen::Lobby || out.page == Screen::JoinLobby))
                        out.page = Screen::Lobby;
                    online.follow(std::move(v.lobby));
                } else if constexpr (std::is_same_v<V, Reply::SessionLobby>) {
                    session_lobby(v);
                } else if constexpr (std::is_same_v<V, Reply::NoLobby>) {
                    // The join is over without a lobby, so waiting ends and the session's own
                    // lobby, if it has one, is looked up again.
                    online.lobby_pending = false;
                    online.notice = fmt::format("No open lobby uses {}.", v.code);
                    online.send(Job{Job::FindSessionLobby{}});
                } else if constexpr (std::is_same_v<V, Reply::Match>) {
                    // A match ends the wait for the tutorial, and for an AI match it ends the
                    // search as well. start_or_resync takes both new matches and reloads of a
                    // running one.
                    online.tutorial_requested = false;
                    if (online.ai_requested) online.end_search();
                    start_or_resync(online, out.state, out.page, v.match);
                } else if constexpr (std::is_same_v<V, Reply::MatchUpdated>) {
                    if (out.state.online) {
                        out.state.online->sent.reset();
                        out.state.online->take_ready(v.match);
                    }
                } else if constexpr (std::is_same_v<V, Reply::CommandResult>) {
                    if (out.state.online)
                        out.state.online->accept(std::move(v.result.command), std::move(v.result.state),
                                                 v.result.version);
                } else if constexpr (std::is_same_v<V, Reply::Failed>) {
                    failed(v);
                }
            },
            r.value);
    }

    // Enforces what the account state allows, every frame once resume is answered. Without an
    // account the links are dropped and the page becomes SignIn; without a profile it becomes
    // CompleteProfile.
    void session_rules() {
        if (!online.account_id) {
            if (out.page == Screen::Online && out.state.online) {
                // The match is moved out before the state is reset, because its id and the
                // player's own id are still needed for the intent that leads back after sign-in.
                OnlineMatch ended = std::move(*out.state.online);
                out.state.online.reset();
                out.state.clear_selection();
                out.next.intent = Intent{Intent::ReturnToMatch{std::move(ended.id), std::move(ended.me)}};
                online.notice = std::string(kSessionEnded);
            }
            drop_links(online);
        }
        // Watching a replay needs no session, so this page is left alone even when signed out.
        if (out.page == Screen::Replay) return;
        if (!online.account_id)
            out.page = Screen::SignIn;
        else if (!online.profile)
            out.page = Screen::CompleteProfile;
    }

    // Applies one live event. Its fields are optional and each branch tests what it uses, so an
    // event lacking them, or one for a match when none is open, mostly changes nothing.
    void event(api::LiveEvent e) {
        const std::string_view type = e.type;
        OnlineMatch* match = out.state.online ? &*out.state.online : nullptr;
        if (type == "lobby") {
            if (e.lobby) online.lobby = std::move(*e.lobby);
        } else if (type == "lobby_closed") {
            online.drop_lobby(out.page, std::string(kLobbyClosed));
        } else if (type == "matchmaking") {
            // The search is updated only while it has no match and belongs to the chosen playlist.
            // Any other matchmaking event, including one that names a match, ends it.
            if (e.search && !e.search->matchId && online.search_playlist && e.search->playlistId == *online.search_playlist)
                online.search = std::move(*e.search);
            else
                online.end_search();
        } else if (type == "match_started") {
            if (!e.match) return;
            if (e.match->kind == "matchmaking") online.end_search();
            start_or_resync(online, out.state, out.page, *e.match);
        } else if (type == "match_ready") {
            if (match && e.match) match->take_ready(*e.match);
        } else if (type == "match_turn") {
            if (match && e.match) match->take_turn(*e.match);
        } else if (type == "match_command") {
            if (match && e.command && e.state && e.version) match->accept(std::move(*e.command), std::move(*e.state), *e.version);
        } else if (type == "match_finished") {
            // Coins already set mean the result was counted, so a repeated event does not pay
            // twice. Events for another match are ignored.
            if (!match || !e.match || e.match->id != match->id || match->coins) return;
            const std::int32_t earned = net::wire::MatchInfoExt::coins_for(*e.match, match->me);
            match->coins = earned;
            match->rating_change = net::wire::MatchInfoExt::rating_change_for(*e.match, match->me);
            if (online.profile) {
                // The sum is made in 64 bits and then clamped: 2147483600 plus 100 would overflow
                // 32 bits, and is stored as 2147483647.
                const std::int64_t total = std::int64_t{online.profile->coins} + earned;
                online.profile->coins = static_cast<std::int32_t>(std::clamp<std::int64_t>(
                    total, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
            }
        }
    }

    // Runs after all events of the frame, so it judges the latest lobby. Without a profile there
    // is no seat to look for.
    void seat_check() {
        if (!online.profile || !online.lobby) return;
        if (!online.current_lobby()) online.drop_lobby(out.page, std::string(kSeatLost));
    }
};

}  // namespace

// Moves on from the sign-in pages and does nothing on others, so a reply that arrives later does
// not pull the player off the page they are using.
void Next::advance(Online& online, title::Screen& page) {
    if (page != Screen::SignIn && page != Screen::CompleteProfile) return;
    if (!online.profile) {
        // Returns before the intent is taken, which keeps it for the call made once the profile
        // exists.
        page = Screen::CompleteProfile;
        return;
    }
    // Taking the intent empties it, so it is carried out once and a later sign-in starts from the
    // title.
    const auto taken = std::exchange(intent, std::nullopt);
    if (!taken) {
        page = Screen::Title;
        return;
    }
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, Intent::Matchmaking>) {
                online.send(Job{Job::LoadPlaylists{}});
                page = Screen::Matchmaking;
            } else if constexpr (std::is_same_v<V, Intent::CreateLobby>) {
                const auto before = online.in_flight;
                online.send(Job{Job::CreateLobby{.leave_current_lobby = false}});
                // send may decline the job; a change in in_flight shows that it was taken. Waiting
                // for a lobby without a request on its way would have no end.
                if (online.in_flight != before) online.lobby_pending = true;
                page = Screen::Lobby;
            } else if constexpr (std::is_same_v<V, Intent::JoinLobby>) {
                page = Screen::JoinLobby;
            } else if constexpr (std::is_same_v<V, Intent::Tutorial>) {
                online.notice.reset();
                online.tutorial_requested = true;
                online.send(Job{Job::StartTutorial{}});
                page = Screen::Title;
            } else {
                // The match is loaded only for the profile that was playing it. Another player
                // signing in just gets the title page; for the right one, the Match reply opens
                // the match.
                if (online.profile->id == v.profile_id) online.send(Job{Job::LoadMatch{v.match_id}});
                page = Screen::Title;
            }
        },
        taken->value);
}

// Applies a single event directly, without replies, session rules or the seat check.
void apply_event(Online& online, Synced out, api::LiveEvent event) { Frame{online, out}.event(std::move(event)); }

// Returns true on the first frame and whenever a reply or event came in; sync uses this to decide
// what to mark as changed.
bool sync_frame(Online& online, Synced out) {
    Frame frame{online, out};
    const bool first = !online.started;
    if (first) {
        online.started = true;
        online.send(Job{Job::Resume{}});
        if (local_label(online)) online.send(Job{Job::CheckUpdate{}});
    }
    std::vector<Reply> replies = online.take_replies();
    for (Reply& r : replies) frame.reply(std::move(r));
    // Held back until resume is answered, so a player with a valid session is not sent to SignIn
    // at startup.
    if (online.resumed) frame.session_rules();
    // Events are gathered from all links before any is applied, since a handler may drop the lobby
    // or end the search and so change the links being drained.
    std::vector<api::LiveEvent> events;
    for (auto* link : {&online.lobby_link, &online.match_link, &online.search_link})
        if (*link)
            for (auto& e : (*link)->drain()) events.push_back(std::move(e));
    for (auto& e : events) frame.event(std::move(e));
    frame.seat_check();
    return first || !replies.empty() || !events.empty();
}

void sync(engine::ResMut<Online> online, engine::ResMut<State> state, engine::ResMut<title::Screen> page,
          engine::ResMut<Next> next, engine::ResMut<audio::Mixer> mixer, engine::ResMut<lobby::Lobby> lobby,
          engine::ResMut<history::History> history) {
    // Page and mixer are worked on as copies, so they can be compared with the originals at the
    // end.
    title::Screen shown = *page;
    audio::Mixer levels = *mixer;
    // Most frames bring nothing; they leave the resources unmarked.
    if (sync_frame(*online, {*state, shown, *next, levels, *lobby, *history})) {
        online.mark_changed();
        state.mark_changed();
        next.mark_changed();
        lobby.mark_changed();
        history.mark_changed();
    }
    // Written with change marking only when they differ: the volume saver and the page's
    // watchers react to the mark.
    page.set_if_neq(shown);
    mixer.set_if_neq(levels);
}

}  // namespace zorv_game::screen::online
