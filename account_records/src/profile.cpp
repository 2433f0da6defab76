/*
 * Turns profiles, squads and game sessions into JSON and back, and narrows a volume to the range
 * of a mixer level. One constexpr table per record pairs each key with its member, and the same
 * table drives both reading and writing, so the two directions stay in step. The text readers
 * return either the record or an error message, while the read_json overloads work on a Reader
 * that the caller supplies.
 */
#include "account_records/profile.hpp"

#include <limits>

#include "account_records/session.hpp"
#include "server_records/json.hpp"

namespace zorv_server_api {

namespace {

using namespace json;

constexpr auto kProfile = record<Profile>("Profile",
    required("accountId", &Profile::accountId),
    required("avatarBot", &Profile::avatarBot),
    required("avatarMap", &Profile::avatarMap),
    required("coins", &Profile::coins),
    required("createdAt", &Profile::createdAt),
    required("defaultAiDifficulty", &Profile::defaultAiDifficulty),
    required("defaultAiSquad", &Profile::defaultAiSquad),
    required("effectsVolume", &Profile::effectsVolume),
    required("handle", &Profile::handle),
    required("id", &Profile::id),
    required("musicVolume", &Profile::musicVolume),
    required("primaryColor", &Profile::primaryColor),
    required("secondaryColor", &Profile::secondaryColor),
    required("showTutorial", &Profile::showTutorial),
    required("updatedAt", &Profile::updatedAt));

// Row order matters: it is the order of the written keys and of the elements in the array form,
// where a squad reads as [["punch"],"c",true,"s1","A","u"]. The underscore in default_ is there
// because default is a C++ keyword.
constexpr auto kSquad = record<Squad>("Squad",
    required("botDefinitionIds", &Squad::botDefinitionIds),
    required("createdAt", &Squad::createdAt),
    required("default", &Squad::default_),
    required("id", &Squad::id),
    required("name", &Squad::name),
    required("updatedAt", &Squad::updatedAt));

// Only accountId must be present; a session without a map, lobby or profile still reads.
constexpr auto kGameSession = record<GameSession>("GameSession",
    required("accountId", &GameSession::accountId),
    optional("lastMap", &GameSession::lastMap),
    optional("lobbyId", &GameSession::lobbyId),
    optional("profile", &GameSession::profile));

}  // namespace

// A volume outside -128 to 127 gives 0, not the nearest limit: 127 stays 127, but 128 and -129
// both become 0.
std::int8_t mixer_level(std::int32_t volume) {
    if (volume < std::numeric_limits<std::int8_t>::min() || volume > std::numeric_limits<std::int8_t>::max())
        return 0;
    // The range check makes this cast exact; without it 200 would wrap to -56.
    return static_cast<std::int8_t>(volume);
}

bool read_json(Reader& in, Profile& out) { return read_record(in, out, kProfile); }
bool read_json(Reader& in, Squad& out) { return read_record(in, out, kSquad); }
bool read_json(Reader& in, GameSession& out) { return read_record(in, out, kGameSession); }

void Profile::serialize(std::string& out) const { write_record(out, *this, kProfile); }
void Squad::serialize(std::string& out) const { write_record(out, *this, kSquad); }
void GameSession::serialize(std::string& out) const { write_record(out, *this, kGameSession); }

std::expected<GameSession, std::string> read_game_session_json(std::string_view text) { return json::read<GameSession>(text); }

std::expected<Profile, std::string> read_profile_json(std::string_view text) { return json::read<Profile>(text); }
std::expected<Squad, std::string> read_squad_json(std::string_view text) { return json::read<Squad>(text); }

}  // namespace zorv_server_api
