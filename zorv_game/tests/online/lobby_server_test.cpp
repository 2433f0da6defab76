// Two clients' own online sessions against the real game server, headless, each with its own
// data folder: one hosts a lobby, the other finds it by its code and joins, both pick squads,
// the host sets the mode, map and board size and adds a computer seat, starts, and the match is
// played to its end by both through the match screen's methods; then both return to the lobby
// and the host closes it. A second link on each player's own session hears what the server sent
// that player on the lobby's channel, beside what the client made of it.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "server_players.hpp"
#include "server_records/lobby.hpp"
#include "zorv_game/net/live.hpp"
#include "zorv_game/net/paths.hpp"

namespace zorv_game::screen::online {
namespace {

using namespace server_test;
namespace live = net::live;
namespace paths = net::client::paths;

// Short link intervals: a link answers its first ping within a few frames.
constexpr live::LiveTiming kQuickLink{
    .ping = 200ms, .stall = 5s, .backoff_step = 50ms, .backoff_cap = 500ms, .heartbeat = 20ms};

// The lobby's match, as the host sets it up.
constexpr rules::Mode kMode = rules::Mode::CaptureTheFlag;
constexpr rules::Map kMap = rules::Map::VolcanicEdge;
constexpr std::int32_t kWidth = 11, kHeight = 10;
constexpr std::size_t kSeats = 3;  // the host, the guest and a computer

// Everything one link heard, in order.
struct Heard {
    std::optional<live::LiveLink> link;
    std::int64_t from = 0;  // the lobby's version when the link began to follow
    std::vector<api::LiveEvent> events;

    void listen() {
        if (link)
            for (auto& e : link->drain()) events.push_back(std::move(e));
    }
    bool following() const { return link && link->status().state == live::LinkState::Connected; }
    template <class Pred>
    bool any(std::string_view type, Pred pred) const {
        return std::any_of(events.begin(), events.end(), [&](const api::LiveEvent& e) { return e.type == type && pred(e); });
    }
    bool lobby(const api::Lobby& stored) const {
        return any(api::live_type::lobby, [&](const api::LiveEvent& e) { return e.lobby == stored; });
    }
    bool started(const std::string& id) const {
        return any(api::live_type::match_started, [&](const api::LiveEvent& e) { return e.match && e.match->id == id; });
    }
    bool command(std::int64_t version) const {
        return any(api::live_type::match_command, [&](const api::LiveEvent& e) { return e.version == version; });
    }
    // The match's start came before any of its commands.
    bool started_first(const std::string& id) const {
        const auto started = std::find_if(events.begin(), events.end(), [&](const api::LiveEvent& e) {
            return e.type == api::live_type::match_started && e.match && e.match->id == id;
        });
        const auto command = std::find_if(events.begin(), events.end(),
                                          [](const api::LiveEvent& e) { return e.type == api::live_type::match_command; });
        return started < command;
    }
    bool finished(const std::string& id) const {
        return any(api::live_type::match_finished, [&](const api::LiveEvent& e) { return e.match && e.match->id == id; });
    }
    bool closed() const {
        return any(api::live_type::lobby_closed, [](const api::LiveEvent&) { return true; });
    }
};

// The ids a change of the lobby names.
struct Ids {
    std::string lobby, host_seat, guest_seat, host_squad, guest_squad;
};

const api::Seat* seat(const api::Lobby& lobby, const std::string& id) {
    const auto found = std::find_if(lobby.seats.begin(), lobby.seats.end(), [&](const api::Seat& s) { return s.id == id; });
    return found == lobby.seats.end() ? nullptr : &*found;
}

bool seat_squad_is(const api::Lobby& lobby, const std::string& seat_id, const std::string& squad_id) {
    const auto* s = seat(lobby, seat_id);
    return s && s->squad && s->squad->id == squad_id;
}

bool back(const api::Lobby& lobby, const std::string& seat_id) {
    const auto* s = seat(lobby, seat_id);
    return lobby.status == "open" && s && !s->away;
}

LobbyEdit settings(const Ids& ids, api::LobbyUpdate update) {
    return {LobbyEdit::UpdateSettings{ids.lobby, std::make_unique<api::LobbyUpdate>(std::move(update))}};
}

// One change of the lobby: who makes it, the edit, and what the server's lobby shows after it.
struct Change {
    std::string_view what;
    bool by_host;
    LobbyEdit (*edit)(const Ids&);
    bool (*holds)(const api::Lobby&, const Ids&);
};

const Change kSetUp[] = {
    {"the guest picks a squad", false,
     [](const Ids& i) { return LobbyEdit{LobbyEdit::SetSeatSquad{i.lobby, i.guest_seat, i.guest_squad}}; },
     [](const api::Lobby& l, const Ids& i) { return seat_squad_is(l, i.guest_seat, i.guest_squad); }},
    {"the host picks a squad", true,
     [](const Ids& i) { return LobbyEdit{LobbyEdit::SetSeatSquad{i.lobby, i.host_seat, i.host_squad}}; },
     [](const api::Lobby& l, const Ids& i) { return seat_squad_is(l, i.host_seat, i.host_squad); }},
    {"the host picks the mode", true,
     [](const Ids& i) {
         api::LobbyUpdate u;
         u.mode = std::string(rules::wire_name(kMode));
         return settings(i, std::move(u));
     },
     [](const api::Lobby& l, const Ids&) { return l.mode == rules::wire_name(kMode); }},
    {"the host picks the map", true,
     [](const Ids& i) {
         api::LobbyUpdate u;
         u.map = std::string(rules::wire_name(kMap));
         return settings(i, std::move(u));
     },
     [](const api::Lobby& l, const Ids&) { return l.map.id == rules::wire_name(kMap); }},
    {"the host sizes the board", true,
     [](const Ids& i) {
         api::LobbyUpdate u;
         u.autoSize = false;
         u.width = kWidth;
         u.height = kHeight;
         return settings(i, std::move(u));
     },
     [](const api::Lobby& l, const Ids&) { return !l.map.autoSize && l.map.width == kWidth && l.map.height == kHeight; }},
    {"the host adds a computer seat", true,
     [](const Ids& i) { return LobbyEdit{LobbyEdit::AddSeat{i.lobby, "ai"}}; },
     [](const api::Lobby& l, const Ids&) { return l.seats.size() == kSeats && l.seats.back().kind == "ai"; }},
};

const Change kReturns[] = {
    {"the guest returns", false, [](const Ids& i) { return LobbyEdit{LobbyEdit::ReturnToLobby{i.lobby}}; },
     [](const api::Lobby& l, const Ids& i) { return back(l, i.guest_seat); }},
    {"the host returns", true, [](const Ids& i) { return LobbyEdit{LobbyEdit::ReturnToLobby{i.lobby}}; },
     [](const api::Lobby& l, const Ids& i) { return back(l, i.host_seat) && back(l, i.guest_seat); }},
};

// The kinds a squad of one to three robots plays, the first ones again filling the gaps.
std::array<rules::Kind, 3> kinds_of(const std::vector<std::string>& ids) {
    std::array<rules::Kind, 3> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = wire::bot_kind(ids[i % ids.size()]).value_or(rules::Kind{});
    return out;
}

class LobbyServerTest : public ServerPlayersTest {
protected:
    struct Side {
        Account account;
        Heard heard;
        std::string squad;
        std::vector<std::string> squad_bots;

        Player& player() { return *account.player; }
        Online& online() { return player().online(); }
        const std::string& name() const { return account.profile.handle; }
    };

    Side sign_up_in_own_folder(const std::string& handle) {
        const auto data = folder.path / handle;
        std::filesystem::create_directories(data);
        return Side{sign_up(handle, data), {}, {}, {}};
    }

    // Frames for both players until `done` holds, or, unless a notice is awaited, a player is
    // told something.
    bool run_both(const std::function<bool()>& done, bool notices = false) {
        const auto stop = [&] {
            host.heard.listen();
            guest.heard.listen();
            return done() || (!notices && (host.online().notice || guest.online().notice));
        };
        std::array<Lane, 2> lanes{Lane{host.account.player.get(), stop, [&] { return unheard(host); }},
                                  Lane{guest.account.player.get(), stop, [&] { return unheard(guest); }}};
        run_lanes(lanes);
        return done();
    }

    // The server's lobby when it is newer than the one the player's client holds, or than the
    // last one the player's second link heard, with no request of the client's unanswered.
    std::optional<std::string> unheard(Side& side) {
        if (ids.lobby.empty() || side.online().in_flight != 0) return std::nullopt;
        const std::int64_t stored = stored_lobby().version;
        if (side.online().lobby && side.online().lobby->version < stored)
            return fmt::format("the server's lobby is at version {}, {}'s client holds {}", stored, side.name(),
                               side.online().lobby->version);
        std::int64_t heard = 0;
        for (const auto& e : side.heard.events)
            if (e.lobby) heard = std::max(heard, e.lobby->version);
        if (side.heard.link && stored > side.heard.from && heard < stored)
            return fmt::format("the server's lobby is at version {}, {}'s second link heard {}", stored, side.name(), heard);
        return std::nullopt;
    }

    void expect_no_notice(const std::string& what) {
        for (Side* side : {&host, &guest})
            EXPECT_FALSE(side->online().notice) << what << ": " << side->name() << " was told \""
                                                << side->online().notice.value_or("") << "\"";
    }

    api::Lobby stored_lobby() {
        auto tx = store_->begin(zorv_server::store::Mode::Read);
        const auto row = tx->lobby(ids.lobby);
        if (!row) return {};
        return api::read_lobby_json(row->record).value_or(api::Lobby{});
    }

    // The player's client holds the server's lobby, and the player's second link heard it.
    bool holds(Side& side, const api::Lobby& stored) {
        return side.online().in_flight == 0 && side.online().lobby == stored && side.heard.lobby(stored);
    }

    // A squad of the player's own robots, saved through the client's job.
    void make_squad(Side& side, std::vector<std::size_t> picks) {
        ASSERT_TRUE(side.online().hangar);
        const auto& bots = side.online().hangar->bots;
        for (const std::size_t pick : picks) side.squad_bots.push_back(bots.at(pick % bots.size()).definitionId);
        side.online().send(Job{Job::CreateSquad{side.account.profile.id, side.squad_bots, side.name() + "'s own"}});
        ASSERT_TRUE(run(side.player(), [&] { return side.online().in_flight == 0 && side.online().saved_squad; }));
        side.squad = *side.online().saved_squad;
    }

    // The player's second link on the lobby's channel, following before the test goes on.
    void follow_lobby(Side& side) {
        side.heard.from = stored_lobby().version;
        side.heard.link = live::LiveLink::follow(side.account.player->online().client, paths::lobby_live(ids.lobby),
                                                 kQuickLink);
        ASSERT_TRUE(run_both([&] {
            return side.heard.following() && side.online().lobby_link &&
                   side.online().lobby_link->status().state == live::LinkState::Connected;
        })) << side.name() << "'s links never followed the lobby";
    }

    // Each change through its player's job: the server's lobby shows it, and both clients hold
    // that lobby, told by their links.
    void change(std::span<const Change> table) {
        for (const Change& c : table) {
            Side& actor = c.by_host ? host : guest;
            const std::int64_t before = stored_lobby().version;
            actor.online().send(Job{Job::EditLobby{c.edit(ids)}});
            const bool done = run_both([&] {
                const api::Lobby stored = stored_lobby();
                return stored.version > before && holds(host, stored) && holds(guest, stored);
            });
            expect_no_notice(std::string(c.what));
            ASSERT_TRUE(done) << c.what;
            EXPECT_TRUE(c.holds(stored_lobby(), ids)) << c.what;
        }
    }

    // The whole way from a new lobby through its match and back, each player buying this many
    // upgrades in every upgrade phase.
    void play_through_lobby(int upgrades_per_round);

    Side host, guest;
    Ids ids;
};

void LobbyServerTest::play_through_lobby(int upgrades_per_round) {
    host = sign_up_in_own_folder("ann");
    guest = sign_up_in_own_folder("bo");
    ASSERT_FALSE(HasFailure());
    host.player().set_upgrades_per_round(upgrades_per_round);
    guest.player().set_upgrades_per_round(upgrades_per_round);
    make_squad(host, {1, 2});
    make_squad(guest, {2, 0, 0});
    ASSERT_FALSE(HasFailure());

    // The host's lobby, and the guest in it by its code.
    host.online().send(Job{Job::CreateLobby{}});
    ASSERT_TRUE(run_both([&] { return host.online().lobby && !host.online().lobby_pending; }));
    expect_no_notice("the host's new lobby");
    ids.lobby = host.online().lobby->id;
    ASSERT_EQ(host.online().lobby, stored_lobby());
    follow_lobby(host);
    ASSERT_FALSE(HasFailure());

    const std::string code = host.online().lobby->code;
    guest.online().send(Job{Job::JoinByCode{code}});
    ASSERT_TRUE(run_both([&] {
        const api::Lobby stored = stored_lobby();
        return guest.online().in_flight == 0 && guest.online().lobby == stored && holds(host, stored) &&
               stored.seats.size() == 2;
    }));
    expect_no_notice("the guest joining by code");
    follow_lobby(guest);
    ASSERT_FALSE(HasFailure());
    {
        const api::Lobby lobby = stored_lobby();
        ASSERT_EQ(lobby.seats.size(), 2u);
        ids.host_seat = lobby.seats[0].id;
        ids.guest_seat = lobby.seats[1].id;
        EXPECT_EQ(lobby.seats[0].profileId, host.account.profile.id);
        EXPECT_EQ(lobby.seats[1].profileId, guest.account.profile.id);
    }
    ids.host_squad = host.squad;
    ids.guest_squad = guest.squad;

    change(kSetUp);
    ASSERT_FALSE(HasFailure());

    // The start: the host's reply and both links open the match on both clients.
    const std::int32_t host_coins = host.online().profile->coins, guest_coins = guest.online().profile->coins;
    host.online().send(Job{Job::StartLobbyMatch{ids.lobby}});
    std::string id;
    ASSERT_TRUE(run_both([&] {
        const api::Lobby stored = stored_lobby();
        if (!stored.matchId) return false;
        id = *stored.matchId;
        for (Side* side : {&host, &guest}) {
            const State& s = side->player().state();
            if (!s.online || s.online->id != id || !side->heard.started(id) || !holds(*side, stored)) return false;
        }
        return true;
    }));
    expect_no_notice("the start");
    EXPECT_EQ(stored_lobby().status, "match_in_progress");
    {
        const auto record = server->runner().read(id, host.account.profile.id);
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->kind, "lobby");
        EXPECT_EQ(record->lobbyId, ids.lobby);
        ASSERT_EQ(record->seats.size(), kSeats);
        EXPECT_EQ(record->seats[0].profileId, host.account.profile.id);
        EXPECT_EQ(record->seats[1].profileId, guest.account.profile.id);
        EXPECT_TRUE(record->seats[2].ai);
    }
    for (Side* side : {&host, &guest}) {
        const rules::Match& m = side->player().state().match;
        EXPECT_EQ(m.mode, kMode) << side->name();
        EXPECT_EQ(m.map, kMap) << side->name();
        EXPECT_EQ(m.size.width, kWidth) << side->name();
        EXPECT_EQ(m.size.height, kHeight) << side->name();
        ASSERT_EQ(m.robots.size(), kSeats * 3) << side->name();
        const std::array<const Side*, 2> squads{&host, &guest};
        for (std::size_t team = 0; team < squads.size(); ++team) {
            const auto kinds = kinds_of(squads[team]->squad_bots);
            for (std::size_t r = 0; r < kinds.size(); ++r)
                EXPECT_EQ(m.robots[team * 3 + r].kind, kinds[r]) << side->name() << ": team " << team << " robot " << r;
        }
        // A lobby's match is told on the lobby's link only.
        EXPECT_FALSE(side->online().match_link) << side->name();
        EXPECT_TRUE(side->online().lobby_link) << side->name();
    }
    ASSERT_FALSE(HasFailure());

    // The match, played by both to its end; the lobby reopens with both players away.
    std::array<Lane, 2> lanes{Lane{host.account.player.get(), [&] { return host.player().finished(id); }},
                              Lane{guest.account.player.get(), [&] { return guest.player().finished(id); }}};
    run_lanes(lanes);
    ASSERT_FALSE(HasFailure());
    const std::int64_t last = host.player().state().online->version;
    ASSERT_TRUE(run_both([&] {
        const api::Lobby stored = stored_lobby();
        for (Side* side : {&host, &guest}) {
            if (!side->player().finished(id) || !side->heard.finished(id) || !side->heard.command(last)) return false;
            if (stored.status != "open" || !holds(*side, stored)) return false;
        }
        return true;
    }));
    expect_no_notice("the match");
    // A player's reply may come before the live event of another seat's command made just
    // before it, most often while both buy upgrades; the client then takes the server's state.
    const Takes takes = upgrades_per_round > 0 ? Takes::Overtaken : Takes::None;
    expect_finished_alike(host.account, id, host_coins, "the host", takes);
    expect_finished_alike(guest.account, id, guest_coins, "the guest", takes);
    expect_replay_as_seen(host.account, id, "the host", takes);
    expect_replay_as_seen(guest.account, id, "the guest", takes);
    for (Side* side : {&host, &guest}) {
        const State& s = side->player().state();
        for (const Purchase& u : side->player().purchases()) {
            if (u.match != s.number) continue;
            ASSERT_LT(u.robot, s.match.robots.size()) << side->name();
            EXPECT_TRUE(s.match.robots[u.robot].owns(u.node))
                << side->name() << " bought node " << u.node << " for robot " << u.robot << " in round " << u.round
                << ", and the match ended without it";
        }
    }
    expect_no_waits(host.player().tally, "the host");
    expect_no_waits(guest.player().tally, "the guest");
    for (Side* side : {&host, &guest}) {
        EXPECT_FALSE(side->online().match_link) << side->name();
        EXPECT_TRUE(side->heard.started_first(id)) << side->name() << " heard a command before the match's start";
        for (std::int64_t v = 1; v <= last; ++v)
            EXPECT_TRUE(side->heard.command(v)) << side->name() << " never heard command " << v;
    }
    for (const api::Seat& s : stored_lobby().seats) EXPECT_EQ(s.away, s.kind == "player") << s.name;
    ASSERT_FALSE(HasFailure());

    // Back in the lobby, which both see open with every player returned.
    change(kReturns);
    ASSERT_FALSE(HasFailure());
    for (Side* side : {&host, &guest}) {
        const auto* lobby = side->online().current_lobby();
        ASSERT_NE(lobby, nullptr) << side->name();
        EXPECT_EQ(lobby->status, "open") << side->name();
        EXPECT_FALSE(lobby->matchId) << side->name();
        for (const api::Seat& s : lobby->seats) EXPECT_FALSE(s.away) << side->name() << ": " << s.name;
    }

    // The host closes it, letting go of it as the lobby page's leave does; the guest's client
    // is told by its link and lets go too.
    host.online().send(Job{Job::CloseLobby{ids.lobby}});
    host.online().lobby_link.reset();
    host.online().lobby.reset();
    ASSERT_TRUE(run_both([&] {
        return host.online().in_flight == 0 && !host.online().lobby && !guest.online().lobby && host.heard.closed() &&
               guest.heard.closed();
    }, true));
    EXPECT_EQ(stored_lobby().status, "closed");
    EXPECT_FALSE(host.online().notice) << host.online().notice.value_or("");
    EXPECT_EQ(guest.online().notice, "The host closed the lobby.");
}

// The players only mark ready in the upgrade phases; the computer buys.
TEST_F(LobbyServerTest, TwoPlayersAndAComputerFromTheLobbyThroughTheirMatchAndBack) { play_through_lobby(0); }

// Both players buy upgrades each round: whichever comes first, the reply to a player's own
// upgrade or the live event of another seat's, each client holds the server's state after every
// command it applies, and every upgrade it bought.
TEST_F(LobbyServerTest, BothPlayersBuyingUpgradesFromTheLobbyThroughTheirMatchAndBack) {
    play_through_lobby(kUpgradesPerRound);
}

}  // namespace
}  // namespace zorv_game::screen::online
