/*
 * Reads and writes match replay files, rebuilds the match states stored in a replay, and applies
 * single recorded commands to a match. File text passes through one JSON record table in both
 * directions, while check() judges the kind and version. stored_states() converts the states the
 * replay carries, whereas apply_command() changes a live match by calling the rules, so the two
 * give separate routes to a state.
 */
#include <fmt/format.h>

#include "platform/files.hpp"
#include "server_records/json.hpp"
#include "zorv_rules/replay.hpp"
#include "zorv_rules/settings_file.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_rules::replay {
namespace {

namespace api = zorv_server_api;
namespace json = zorv_server_api::json;

using Fail = std::unexpected<std::string>;

constexpr std::string_view kKind = "zorv.match_replay";

// Both read_json() and serialize() use this table, so a field added here is read and written
// alike.
constexpr auto kReplayFileJson = json::record<ReplayFile>(
    "ReplayFile",
    json::defaulted("$schema", &ReplayFile::schema),
    json::required("kind", &ReplayFile::kind),
    json::required("version", &ReplayFile::version),
    json::required("summary", &ReplayFile::summary),
    json::required("replay", &ReplayFile::replay));

}  // namespace

std::string_view ReplayFile::schema_id() {
    return "https://schemas.vantreth.dev/schemas/zorv/match-replay.v1.schema.json";
}

ReplayFile ReplayFile::make(api::MatchHistoryEntry summary, api::MatchReplay replay) {
    ReplayFile file;
    file.kind = kKind;
    file.version = 1;
    file.summary = std::move(summary);
    file.replay = std::move(replay);
    return file;
}

Parsed<std::monostate> ReplayFile::check(std::string_view kind, std::uint32_t version) {
    // The kind is tested before the version, so a file of another kind is reported as such and not
    // as a wrong version of a replay.
    if (kind != kKind)
        return Fail(fmt::format("this is not a match replay file: its kind is {}, not {}", wire::quoted_form(kind),
                                wire::quoted_form(kKind)));
    if (version == 0) return Fail(std::string("match replay version 0 does not exist"));
    if (version > 1)
        return Fail(fmt::format(
            "this match replay file is version {}, from a later version of the game, which reads up to version {}",
            version, 1));
    return std::monostate{};
}

Parsed<ReplayFile> ReplayFile::validated() const {
    // Returns a copy of the whole file on success, or the message from check() on failure.
    if (const auto checked = check(kind, version); !checked) return Fail(checked.error());
    return *this;
}

bool read_json(json::Reader& in, ReplayFile& out) { return json::read_record(in, out, kReplayFileJson); }

Parsed<ReplayFile> ReplayFile::from_json(std::string_view text) { return json::read<ReplayFile>(text); }

Parsed<ReplayFile> ReplayFile::from_file(const std::filesystem::path& path) {
    const auto bytes = platform::read_file(path, kMaxReplayFileBytes);
    // A failed read passes its own message on, and no parsing is attempted.
    if (!bytes) return Fail(bytes.error());
    return from_json(*bytes);
}

void ReplayFile::serialize(std::string& out) const { json::write_record(out, *this, kReplayFileJson); }

std::string ReplayFile::serialize() const {
    std::string out;
    serialize(out);
    return out;
}

Parsed<std::vector<rules::Match>> stored_states(const api::MatchReplay& replay) {
    std::vector<rules::Match> matches;
    // One slot for the initial state plus one per step: three steps give four matches, and the
    // state after steps[i] lands at index i + 1.
    matches.reserve(replay.steps.size() + 1);
    auto first = wire::from_state(replay.initialState);
    if (!first) return Fail(std::move(first).error());
    matches.push_back(std::move(*first));
    for (const auto& step : replay.steps) {
        auto next = wire::from_state(step.state);
        // One state that fails to convert rejects the whole replay; the matches converted so far
        // are dropped.
        if (!next) return Fail(std::move(next).error());
        matches.push_back(std::move(*next));
    }
    return matches;
}

// Returns false when the command is refused or its kind is unknown. Positions and robot numbers
// are decoded once up front, and each branch then demands only the parts it needs.
bool apply_command(rules::Match& m, const api::MatchCommand& command) {
    using rules::Phase;
    std::optional<rules::Pos> at;
    // A position that does not convert leaves at empty, just like a missing one, so place and
    // order refuse both.
    if (command.position)
        if (const auto p = wire::pos(*command.position)) at = *p;
    std::optional<std::size_t> robot;
    if (const auto r = command.acting_robot()) robot = static_cast<std::size_t>(*r);
    // This bound must hold before m.robots is indexed, as the upgrade branch does. With four
    // robots, number 4 names none.
    const bool names_robot = robot && *robot < m.robots.size();
    const std::string_view kind = command.kind;

    if (kind == "act") {
        if (m.phase != Phase::AwaitAct) return false;
        // The phase and the resolution counter are set before resolve_all() runs. Its result is
        // discarded, so an accepted act reports true whatever it returns.
        m.phase = Phase::Resolving;
        m.resolution = 0;
        (void)m.resolve_all();
        return true;
    }
    if (kind == "pass") {
        if (m.phase != Phase::Command) return false;
        // A pass is refused while even one robot can still redeploy.
        for (std::size_t r = 0; r < m.robots.size(); ++r)
            if (m.can_redeploy(r)) return false;
        return m.pass();
    }
    if (kind == "undo") {
        const auto team = command.acting_team();
        // A squad number past the match's squads names none, however it would fit a byte.
        if (m.phase != Phase::Upgrade || !team || static_cast<std::size_t>(*team) >= m.turns.size()) return false;
        return m.undo_upgrade(static_cast<rules::Team>(*team));
    }
    if (kind == "place") {
        return names_robot && at && m.place(*robot, at->x, at->y);
    }
    if (kind == "order") {
        if (!names_robot || !at) return false;
        const auto first = wire::ability(command.direction, command.distance, command.target, command.repair);
        if (!first) return false;
        // Both abilities are decoded before give_order() is called, so a bad follow-up leaves the
        // match untouched.
        const auto second = wire::follow_up(command.followUp);
        if (!second) return false;
        return m.give_order(*robot, at->x, at->y, *first, *second);
    }
    if (kind == "upgrade") {
        if (!names_robot) return false;
        // The node is looked up by the robot's kind, so the same upgrade name may be valid for one
        // robot and refused for another.
        const auto node = wire::upgrade_node(m.robots[*robot].kind, command.upgrade.value_or(""));
        return node && m.upgrade(*robot, *node);
    }
    if (kind == "next_round") {
        if (m.phase != Phase::Upgrade) return false;
        m.next_round();
        return true;
    }
    return false;
}

}  // namespace zorv_rules::replay
