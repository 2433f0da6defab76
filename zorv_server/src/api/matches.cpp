/*
 * Turns match requests into plans and commands for the runner, which writes the matches. The
 * handlers that call the runner first settle who is asking, then commit the request's transaction,
 * so nothing may use that transaction afterwards. A new match is described whole in a NewMatch,
 * taken from the player's running search, their default squad or the tutorial's start. Turn verbs
 * are read from the body into one command and submitted with the version the client expects.
 * History and the live channel's check stay within the transaction they are given and never reach
 * the runner.
 */
#include "api/matches.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "account_records/history.hpp"
#include "api/matchmaking.hpp"
#include "api/profiles.hpp"
#include "play/match_play.hpp"
#include "server_records/json.hpp"
#include "server_records/requests.hpp"
#include "zorv_rules/wire.hpp"
#include "zorv_server/play/matches.hpp"
#include "zorv_server/store/remembered.hpp"

namespace zorv_server::matches {

namespace api = zorv_server_api;
namespace json = zorv_server_api::json;
namespace rules = zorv_rules::rules;
namespace wire = zorv_rules::wire;

namespace {

const ApiError kNoProfile{404, "no_profile", "Create a profile first."};
const ApiError kNoSquad{409, "no_squad", "Make a squad in the hangar first."};
const ApiError kUnknownVerb = ApiError::not_found();
const ApiError kPageSize = ApiError::bad_request("The page size must be a whole number from 1 to 100.");
const ApiError kPageToken = ApiError::bad_request("The page token is not one this server gave.");
const ApiError kSearchOver{409, "search_over", "Your search changed or found a match meanwhile."};
const ApiError kTooManyMatches{429, "too_many_matches", "You are starting matches too quickly; wait a few seconds."};

// A larger page is refused, not cut down to this.
constexpr std::size_t kMaxPage = 100;
constexpr std::size_t kDefaultPage = 10;

// POST /v1/api/matches.
struct MatchCreate {
    // Any string reads as a kind; create answers 400 for one it does not know.
    std::string kind;
};
constexpr auto kMatchCreate =
    json::record<MatchCreate>("MatchCreate", json::required("kind", &MatchCreate::kind));

// POST /v1/api/matches/{}:ready: the version only while the round waits to act.
struct ReadyCommand {
    std::optional<std::int64_t> expectedVersion;
};
constexpr auto kReady = json::record<ReadyCommand>(
    "ReadyCommand", json::optional("expectedVersion", &ReadyCommand::expectedVersion));

bool read_json(json::Reader& in, MatchCreate& out) { return json::read_record(in, out, kMatchCreate); }
bool read_json(json::Reader& in, ReadyCommand& out) { return json::read_record(in, out, kReady); }

// Plans a match of the player's default squad against computer seats. It is refused with the same
// 409 when no squad is the default and when the default's robots do not give a set of kinds. The
// one seed picks the setup and goes on to the computer squads and the build.
std::expected<NewMatch, ApiError> against_computer(store::Tx& tx, const api::Profile& profile,
                                                   std::uint64_t seed) {
    const auto squads = tx.squads(profile.id);
    const auto chosen =
        std::find_if(squads.begin(), squads.end(), [](const api::Squad& s) { return s.default_; });
    if (chosen == squads.end()) return std::unexpected(kNoSquad);
    const auto own = play::squad_kinds(chosen->botDefinitionIds);
    if (!own) return std::unexpected(kNoSquad);

    NewMatch plan;
    plan.kind = "matchmaking";
    plan.seed = seed;
    const auto setups = play::computer_setups();
    // The remainder keeps any seed within the list: with 4 setups, seed 10 picks index 2. The list
    // must not be empty.
    const play::Setup& setup = setups[plan.seed % setups.size()];
    // One entry per seat, in seat order with the player's first. The loop below adds a seat and
    // its kinds together, so the two lists stay in step.
    std::vector<std::array<rules::Kind, 3>> kinds{*own};
    plan.seats.push_back(play::player_seat(profile, 0, {}));
    plan.seats.back().record.squadId = chosen->id;
    const std::uint8_t difficulty = play::difficulty_of(profile.defaultAiDifficulty);
    // Starts at 1 because the player holds seat 0: a setup of 4 squads adds Computer 1 to Computer
    // 3. Each seat is made from those planned so far, so it must be added before the next one is
    // made.
    for (std::size_t t = 1; t < setup.squads; ++t) {
        auto seat =
            play::computer_seat(fmt::format("Computer {}", t), static_cast<std::int32_t>(t), plan.seats);
        seat.difficulty = difficulty;
        plan.seats.push_back(std::move(seat));
        // "own" pits the player against copies of their own squad; any other value draws one from
        // the seed and the seat's number.
        kinds.push_back(profile.defaultAiSquad == "own" ? *own : play::computer_squad(plan.seed, t));
    }
    plan.match = play::build(setup, plan.seed, kinds);
    plan.turn_seconds = play::kComputerTiming.turn;
    plan.act_wait_seconds = play::kComputerTiming.act_wait;
    plan.upgrade_wait_seconds = play::kComputerTiming.upgrade_wait;
    return plan;
}

// Needs no squad, so a player who has not made one can still play it. Seed and waiting times are
// not set here and keep what NewMatch starts with.
NewMatch tutorial(const api::Profile& profile) {
    NewMatch plan;
    plan.kind = "tutorial";
    plan.match = play::tutorial_start();
    plan.seats.push_back(play::player_seat(profile, 0, {}));
    auto trainer = play::computer_seat("Trainer", 1, plan.seats);
    trainer.trainer = true;
    trainer.difficulty = 0;
    plan.seats.push_back(std::move(trainer));
    return plan;
}

// The reply for what the runner returned: its error unchanged, or the value as JSON.
template <class T>
Reply written(const std::expected<T, ApiError>& result) {
    if (!result) return std::unexpected(result.error());
    // Decided at compile time for each result type: one with its own json() supplies the text, the
    // others go through json::write.
    if constexpr (requires { result->json(); })
        return Response::json(result->json());
    else
        return Response::json(json::write(*result));
}

// The caller's profile, read in the request's transaction, which then ends: the runner takes
// its own write transactions.
std::expected<api::Profile, ApiError> caller_profile(Call& call) {
    auto profile = call.tx().profile_of_account(call.caller->account_id);
    if (!profile) return std::unexpected(kNoProfile);
    return std::move(*profile);
}

// The id of the caller's profile, which never changes: remembered by the store, else read as
// caller_profile() reads it.
std::expected<std::string, ApiError> caller_profile_id(Call& call) {
    // Falls through to the read both when the call has no remembered store and when that holds no
    // id for the account.
    if (const auto* remembered = call.remembered())
        if (auto id = remembered->profile_id_of_account(call.caller->account_id)) return std::move(*id);
    auto profile = caller_profile(call);
    if (!profile) return std::unexpected(profile.error());
    return std::move(profile->id);
}

// None means a bad size, which history refuses; a query without the parameter gets the default
// instead.
std::optional<std::size_t> page_size(const Request& request) {
    const auto text = request.query_value("pageSize");
    if (!text) return kDefaultPage;
    std::size_t n = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), n);
    // from_chars stops quietly at the first character that is no digit, so the end is compared
    // too: "10x" is refused, as are "", "0", "101" and a number too large for the type.
    if (ec != std::errc() || end != text->data() + text->size() || n < 1 || n > kMaxPage) return std::nullopt;
    return n;
}

// Page tokens are "h" and the cursor of the last entry given, in decimal.
std::string page_token(std::int64_t cursor) { return fmt::format("h{}", cursor); }
// Twenty characters are the "h" and 19 digits, the most a positive 64-bit number has; 19 digits
// that still overflow are caught by the error code. "h42" gives 42, while "h", "h0" and "h-5" give
// none.
std::optional<std::int64_t> cursor_of(std::string_view token) {
    if (token.size() < 2 || token.size() > 20 || token[0] != 'h') return std::nullopt;
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(token.data() + 1, token.data() + token.size(), n);
    if (ec != std::errc() || end != token.data() + token.size() || n < 1) return std::nullopt;
    return n;
}

}  // namespace

Reply create(Call& call) {
    auto body = read_body<MatchCreate>(call.request);
    if (!body) return std::unexpected(body.error());
    auto profile = caller_profile(call);
    if (!profile) return std::unexpected(profile.error());
    // The one-unfinished-match rule still lets one account make and leave a hundred a second.
    if (call.match_starts) {
        // Taken only after the body and the profile have passed, so a malformed request costs no
        // try; an unknown kind, refused further down, does. A value here is the time to wait, and
        // none lets the match go on.
        if (const auto wait = call.match_starts->take(call.caller->account_id, call.clock.now())) {
            call.refused("a match: too many made by one account");
            return retry_later(kTooManyMatches, *wait);
        }
    }
    NewMatch plan;
    if (body->kind == "matchmaking") {
        // A seed set in the runner's options replaces the fresh one, so the same setup is picked
        // each time.
        const auto pinned = call.runner ? call.runner->options().computer_seed : std::nullopt;
        const std::uint64_t seed = pinned ? *pinned : play::fresh_seed();
        // A player who gives up waiting plays the playlist searched; the client ends its search
        // without a word, so the match's write ends it, and the line never seats the player
        // in a second match.
        auto searched =
            call.matchmaker ? call.matchmaker->against_computer(call.tx(), *profile, seed) : std::nullopt;
        if (searched) {
            plan = std::move(*searched);
        } else {
            auto made = against_computer(call.tx(), *profile, seed);
            if (!made) return std::unexpected(made.error());
            plan = std::move(*made);
            // With no search found above, the account still leaves the line in the write that
            // makes the match. The account is captured by value, as the hook runs later, inside
            // the runner's create.
            if (auto* matchmaker = call.matchmaker)
                plan.in_same_write = [matchmaker, account = call.caller->account_id](store::Tx& tx,
                                                                                      const api::Match&) {
                    matchmaker->leave_line(tx, account);
                };
        }
    } else if (body->kind == "tutorial") {
        plan = tutorial(*profile);
    } else {
        return std::unexpected(ApiError::bad_request(
            fmt::format("A match is made with the kind \"matchmaking\" or \"tutorial\", not {}.",
                        wire::quoted_form(body->kind))));
    }
    // One of each at a time: an older one the player left never holds them or piles up.
    plan.one_per_player = profile->id;
    // The plan is complete by now: all that needed the request's transaction was read above.
    call.commit();
    std::expected<api::Match, ApiError> made;
    try {
        made = call.runner->create(std::move(plan));
    } catch (const matchmaking::SearchOver&) {
        // SearchOver arrives as an exception, not as an error in the result, so it becomes a 409
        // here; other exceptions pass through.
        return std::unexpected(kSearchOver);
    }
    if (!made) return std::unexpected(made.error());
    return Response::json(json::write(*made), 201);
}

// Needs only the caller's id, so a remembered one spares reading the profile.
Reply read(Call& call) {
    auto profile = caller_profile_id(call);
    if (!profile) return std::unexpected(profile.error());
    call.commit();
    return written(call.runner->read(call.params[0], *profile));
}

Reply replay(Call& call) {
    auto profile = caller_profile_id(call);
    if (!profile) return std::unexpected(profile.error());
    call.commit();
    return written(call.runner->replay(call.params[0], *profile));
}

// Runs the verb in the path's second parameter. Ready, watched and surrender have runner calls of
// their own; the five turn verbs share submit, and each of those must bring a body that reads.
Reply act(Call& call) {
    const std::string& verb = call.params[1];
    const auto profile = caller_profile_id(call);
    if (!profile) return std::unexpected(profile.error());
    call.commit();
    Runner& runner = *call.runner;
    const std::string& id = call.params[0];

    if (verb == "ready") {
        std::optional<std::int64_t> expected;
        // An empty body is a valid ready without a version; one that is present must read.
        if (!call.request.body.empty()) {
            auto body = read_body<ReadyCommand>(call.request);
            if (!body) return std::unexpected(body.error());
            expected = body->expectedVersion;
        }
        return written(runner.ready(id, *profile, expected));
    }
    if (verb == "watched") return written(runner.watched(id, *profile));
    if (verb == "surrender") return written(runner.surrender(id, *profile));

    // One command type serves all five verbs: each branch fills only its own fields and leaves the
    // rest as they start, and kind tells them apart. The expected version travels beside the
    // command, not in it.
    api::MatchCommand command;
    command.kind = verb;
    std::optional<std::int64_t> expected;
    if (verb == "place") {
        auto body = read_body<api::PlaceCommand>(call.request);
        if (!body) return std::unexpected(body.error());
        expected = body->expectedVersion;
        command.robot = body->robot;
        command.position = body->position;
    } else if (verb == "order") {
        auto body = read_body<api::OrderCommand>(call.request);
        if (!body) return std::unexpected(body.error());
        expected = body->expectedVersion;
        command.robot = body->robot;
        // An order's destination uses the same field as the square of a place.
        command.position = body->destination;
        command.direction = body->direction;
        command.distance = body->distance;
        command.repair = body->repair;
        command.target = body->target;
        command.followUp = body->followUp;
    } else if (verb == "pass") {
        auto body = read_body<api::PassCommand>(call.request);
        if (!body) return std::unexpected(body.error());
        expected = body->expectedVersion;
    } else if (verb == "undo") {
        auto body = read_body<api::UndoCommand>(call.request);
        if (!body) return std::unexpected(body.error());
        expected = body->expectedVersion;
        command.team = body->team;
    } else if (verb == "upgrade") {
        auto body = read_body<api::UpgradeCommand>(call.request);
        if (!body) return std::unexpected(body.error());
        expected = body->expectedVersion;
        command.robot = body->robot;
        command.upgrade = body->upgrade;
    } else {
        // Reached before submit, so the runner is handed none but the five kinds above.
        return std::unexpected(kUnknownVerb);
    }
    return written(runner.submit(id, *profile, std::move(command), expected));
}

Reply history(Call& call) {
    auto profile = profiles::own(call, call.params[0]);
    if (!profile) return std::unexpected(profile.error());
    const auto size = page_size(call.request);
    if (!size) return std::unexpected(kPageSize);
    std::optional<std::int64_t> before;
    if (const auto token = call.request.query_value("pageToken")) {
        before = cursor_of(*token);
        if (!before) return std::unexpected(kPageToken);
    }
    // One row more than the page shows whether another page follows: for a size of 10 it asks for
    // 11, and 10 or fewer back means this is the last page, which carries no token.
    auto rows = call.tx().history(profile->id, before, *size + 1);
    api::MatchHistoryList page;
    if (rows.size() > *size) {
        // Cut before the token is made, so that the token holds the last entry given and not the
        // extra row, which opens the next page. The size is at least 1, so a last row exists.
        rows.resize(*size);
        page.nextPageToken = page_token(rows.back().cursor);
    }
    for (const auto& row : rows) {
        auto entry = json::read<api::MatchHistoryEntry>(row.entry);
        // A stored entry that cannot be read fails the whole request, so a page never silently
        // lacks a match.
        if (!entry)
            throw store::Failure(fmt::format("a history entry of match {} does not read back", row.match_id));
        page.matches.push_back(std::move(*entry));
    }
    return Response::json(json::write(page));
}

// The match's channel for a player seated in it. An account without a profile gets the same 403 as
// one without a seat, not the 404 the other handlers give.
std::expected<std::string, ApiError> live_channel(store::Tx& tx, const Caller& caller,
                                                  const std::vector<std::string>& params) {
    const auto profile = tx.profile_of_account(caller.account_id);
    if (!profile || !tx.seated(params[0], profile->id))
        return std::unexpected(ApiError{403, "forbidden", "That match is not yours."});
    return Runner::channel(params[0]);
}

}  // namespace zorv_server::matches
