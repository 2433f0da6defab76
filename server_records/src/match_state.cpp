/*
 * Turns robots, deployment slots and whole match states into JSON text and back. One constexpr
 * table per record pairs each JSON key with a member pointer and a presence kind, and the same
 * table drives both directions, so a key cannot be written under one name and read under another.
 * Serialising appends to a string the caller owns; reading goes through a Reader, which holds the
 * fault when a read fails. The read_..._json functions take a whole text and give back either the
 * record or an error message.
 */
#include "server_records/match_state.hpp"

#include "server_records/json.hpp"

namespace zorv_server_api {

namespace {

using namespace json;

// Entries are written in table order, and the array form of a record is read in that order too, so
// moving one changes the format. Of these, hp, kind, team and upgrades must be present.
constexpr auto kRobot = record<Robot>("Robot",
    optional("buff", &Robot::buff),
    optional("buffRounds", &Robot::buffRounds),
    optional("burnTeam", &Robot::burnTeam),
    optional("debuff", &Robot::debuff),
    optional("debuffRounds", &Robot::debuffRounds),
    optional("flag", &Robot::flag),
    required("hp", &Robot::hp),
    required("kind", &Robot::kind),
    optional("moveBonus", &Robot::moveBonus),
    optional("payload", &Robot::payload),
    optional("position", &Robot::position),
    optional("repairHealed", &Robot::repairHealed),
    optional("respawnRound", &Robot::respawnRound),
    required("team", &Robot::team),
    required("upgrades", &Robot::upgrades));

constexpr auto kDeployment = record<DeploymentSlot>("DeploymentSlot",
    required("robot", &DeploymentSlot::robot),
    required("slot", &DeploymentSlot::slot));

using S = MatchState;
// 17 entries are required, 18 optional and 6 read as empty when their key is absent. Among those
// six, energy alone is marked written_always(), so its key appears even when it is empty, while an
// empty effects or scores is left out.
constexpr auto kState = record<S>("MatchState",
    required("actions", &S::actions),
    optional("area", &S::area),
    optional("areaMoveRounds", &S::areaMoveRounds),
    optional("areaMoves", &S::areaMoves),
    optional("areaSize", &S::areaSize),
    required("commands", &S::commands),
    required("creatures", &S::creatures),
    required("deployment", &S::deployment),
    empty_when_absent("effects", &S::effects),
    optional("ending", &S::ending),
    empty_when_absent("energy", &S::energy).written_always(),
    optional("flagHomeToScore", &S::flagHomeToScore),
    optional("flagResetRounds", &S::flagResetRounds),
    optional("flagsResetWithTime", &S::flagsResetWithTime),
    required("height", &S::height),
    required("items", &S::items),
    optional("map", &S::map),
    optional("mode", &S::mode),
    required("order", &S::order),
    empty_when_absent("orderBalance", &S::orderBalance),
    required("phase", &S::phase),
    empty_when_absent("purchases", &S::purchases),
    required("resolution", &S::resolution),
    optional("respawnRounds", &S::respawnRounds),
    optional("respawns", &S::respawns),
    required("robots", &S::robots),
    required("round", &S::round),
    optional("roundLimit", &S::roundLimit),
    optional("scoreToWin", &S::scoreToWin),
    empty_when_absent("scores", &S::scores),
    required("seed", &S::seed),
    required("slot", &S::slot),
    optional("stepResetsFlag", &S::stepResetsFlag),
    required("terrain", &S::terrain),
    empty_when_absent("tiles", &S::tiles),
    optional("towerEliminates", &S::towerEliminates),
    optional("towerHealth", &S::towerHealth),
    required("turns", &S::turns),
    required("used", &S::used),
    required("width", &S::width),
    optional("winner", &S::winner));

// Counts table entries at compile time, so one lost or added by accident stops the build. A new
// member of MatchState without an entry does not trip it.
static_assert(decltype(kState)::size == 41);

}  // namespace

void Robot::serialize(std::string& out) const { write_record(out, *this, kRobot); }
void DeploymentSlot::serialize(std::string& out) const { write_record(out, *this, kDeployment); }
void MatchState::serialize(std::string& out) const { write_record(out, *this, kState); }

bool read_json(Reader& in, Robot& out) { return read_record(in, out, kRobot); }
bool read_json(Reader& in, DeploymentSlot& out) { return read_record(in, out, kDeployment); }
bool read_json(Reader& in, MatchState& out) { return read_record(in, out, kState); }

std::expected<Robot, std::string> read_robot_json(std::string_view text) { return json::read<Robot>(text); }
std::expected<DeploymentSlot, std::string> read_deployment_slot_json(std::string_view text) { return json::read<DeploymentSlot>(text); }
std::expected<MatchState, std::string> read_match_state_json(std::string_view text) { return json::read<MatchState>(text); }

}  // namespace zorv_server_api
