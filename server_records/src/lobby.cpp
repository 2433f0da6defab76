/*
 * Converts lobbies, lobby lists, seats, squads and maps to and from JSON by means of one constexpr
 * field table per type. Each serialize hands its object and table to write_record, and each
 * read_json overload hands the same table to read_record, so an edit to a table changes both
 * directions at once. The functions that take text give json::read just a type, and the tables are
 * local to this source file, so the read_json overloads are what ties a type to its table.
 */
#include "server_records/lobby.hpp"

#include "server_records/json.hpp"

namespace zorv_server_api {

namespace {

using namespace json;

// Each entry pairs a JSON key with a member pointer, so renaming the C++ member leaves the JSON
// unchanged, while editing the string changes it. Only id may be missing here.
constexpr auto kSquad = record<SeatSquad>("SeatSquad",
    required("botDefinitionIds", &SeatSquad::botDefinitionIds),
    optional("id", &SeatSquad::id),
    required("name", &SeatSquad::name));

// A seat may lack profileId but must carry controllerProfileId, so code that needs an id in every
// case should start from the latter.
constexpr auto kSeat = record<Seat>("Seat",
    optional("aiDifficulty", &Seat::aiDifficulty),
    required("away", &Seat::away),
    required("controllerProfileId", &Seat::controllerProfileId),
    required("hangarMeetsBounds", &Seat::hangarMeetsBounds),
    required("id", &Seat::id),
    required("index", &Seat::index),
    required("kind", &Seat::kind),
    required("name", &Seat::name),
    optional("primaryColor", &Seat::primaryColor),
    optional("profileId", &Seat::profileId),
    optional("secondaryColor", &Seat::secondaryColor),
    optional("squad", &Seat::squad),
    required("squadWithinBounds", &Seat::squadWithinBounds),
    optional("tag", &Seat::tag));

// The table has no conditional entries: width and height must be present even when autoSize is
// true.
constexpr auto kMap = record<LobbyMap>("LobbyMap",
    required("autoSize", &LobbyMap::autoSize),
    required("height", &LobbyMap::height),
    required("id", &LobbyMap::id),
    required("seed", &LobbyMap::seed),
    required("width", &LobbyMap::width));

using L = Lobby;
// Entries follow the byte order of their keys, capitals before lower case, which is why
// areaMoveRounds precedes areaMoves. The areaSize entry alone is nullable and marked
// written_always, so its key stays in the output when there is no value.
constexpr auto kLobby = record<L>("Lobby",
    required("actWaitSeconds", &L::actWaitSeconds),
    required("areaMoveRounds", &L::areaMoveRounds),
    required("areaMoves", &L::areaMoves),
    nullable("areaSize", &L::areaSize).written_always(),
    required("code", &L::code),
    required("createdAt", &L::createdAt),
    required("creatures", &L::creatures),
    required("disabledCreatures", &L::disabledCreatures),
    required("flagHomeToScore", &L::flagHomeToScore),
    required("flagResetRounds", &L::flagResetRounds),
    required("flagsResetWithTime", &L::flagsResetWithTime),
    required("hostHandle", &L::hostHandle),
    required("hostPlaying", &L::hostPlaying),
    required("hostProfileId", &L::hostProfileId),
    required("id", &L::id),
    required("map", &L::map),
    optional("matchId", &L::matchId),
    required("maxSquadHalfStars", &L::maxSquadHalfStars),
    required("minSquadHalfStars", &L::minSquadHalfStars),
    required("mode", &L::mode),
    required("respawnRounds", &L::respawnRounds),
    required("respawns", &L::respawns),
    required("roundLimit", &L::roundLimit),
    required("scoreToWin", &L::scoreToWin),
    required("scoreToWinAuto", &L::scoreToWinAuto),
    required("seats", &L::seats),
    required("status", &L::status),
    required("stepResetsFlag", &L::stepResetsFlag),
    required("stream", &L::stream),
    required("terrain", &L::terrain),
    required("towerEliminates", &L::towerEliminates),
    required("towerHealth", &L::towerHealth),
    required("turnSeconds", &L::turnSeconds),
    required("updatedAt", &L::updatedAt),
    required("upgradeWaitSeconds", &L::upgradeWaitSeconds),
    required("version", &L::version));

// Adding or dropping an entry stops the build until this number is updated too. Swapping one entry
// for another keeps the count at 36 and passes.
static_assert(decltype(kLobby)::size == 36);

// An empty list still needs its lobbies key, whereas nextPageToken may be left out.
constexpr auto kList = record<LobbyList>("LobbyList",
    required("lobbies", &LobbyList::lobbies),
    optional("nextPageToken", &LobbyList::nextPageToken));

}  // namespace

void SeatSquad::serialize(std::string& out) const { write_record(out, *this, kSquad); }
void Seat::serialize(std::string& out) const { write_record(out, *this, kSeat); }
void LobbyMap::serialize(std::string& out) const { write_record(out, *this, kMap); }
void Lobby::serialize(std::string& out) const { write_record(out, *this, kLobby); }
void LobbyList::serialize(std::string& out) const { write_record(out, *this, kList); }

bool read_json(Reader& in, SeatSquad& out) { return read_record(in, out, kSquad); }
bool read_json(Reader& in, Seat& out) { return read_record(in, out, kSeat); }
bool read_json(Reader& in, LobbyMap& out) { return read_record(in, out, kMap); }
bool read_json(Reader& in, Lobby& out) { return read_record(in, out, kLobby); }
bool read_json(Reader& in, LobbyList& out) { return read_record(in, out, kList); }

std::expected<SeatSquad, std::string> read_seat_squad_json(std::string_view text) { return json::read<SeatSquad>(text); }
std::expected<Seat, std::string> read_seat_json(std::string_view text) { return json::read<Seat>(text); }
std::expected<LobbyMap, std::string> read_lobby_map_json(std::string_view text) { return json::read<LobbyMap>(text); }
std::expected<Lobby, std::string> read_lobby_json(std::string_view text) { return json::read<Lobby>(text); }
std::expected<LobbyList, std::string> read_lobby_list_json(std::string_view text) { return json::read<LobbyList>(text); }

}  // namespace zorv_server_api
