#pragma once
// The player's profile and saved squads as the server reports them: the client reads them, the
// server writes them. Every key of both is required.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "server_records/json_fwd.hpp"

namespace zorv_server_api {

struct Profile {
    std::string accountId;
    std::string avatarBot;  // a catalog definition's id
    std::string avatarMap;  // a map wire name
    std::int32_t coins = 0;
    std::string createdAt;
    std::string defaultAiDifficulty;  // "novice", "intermediate" or "expert"
    std::string defaultAiSquad;       // "own" or "random"
    std::int32_t effectsVolume = 0;   // 0 to 10
    std::string handle;
    std::string id;
    std::int32_t musicVolume = 0;  // 0 to 10
    std::string primaryColor;      // a primary palette name
    std::string secondaryColor;    // a secondary palette name
    bool showTutorial = false;
    std::string updatedAt;
    friend bool operator==(const Profile&, const Profile&) = default;
    void serialize(std::string& out) const;
};

struct Squad {
    std::vector<std::string> botDefinitionIds;  // in slot order
    std::string createdAt;
    bool default_ = false;  // the key "default"
    std::string id;
    std::string name;
    std::string updatedAt;
    friend bool operator==(const Squad&, const Squad&) = default;
    void serialize(std::string& out) const;
};

// A profile's volume as a mixer level: a value outside a signed byte counts as 0.
std::int8_t mixer_level(std::int32_t volume);

bool read_json(json::Reader& in, Profile& out);
bool read_json(json::Reader& in, Squad& out);

std::expected<Profile, std::string> read_profile_json(std::string_view text);
std::expected<Squad, std::string> read_squad_json(std::string_view text);

}  // namespace zorv_server_api
