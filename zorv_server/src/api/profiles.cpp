/*
 * Makes a player's profile from a request body, changes it later field by field, and decides
 * whether a profile id belongs to the caller. Both handlers read the body first, turn each broken
 * rule into one of the fixed errors below, and touch the store through the call's single
 * transaction. Creation stores the profile before the robots and the squad that carry its id. An
 * update works on a copy obtained through the ownership check and writes it back once, at the end,
 * so a refusal halfway leaves the stored row as it was.
 */
#include "api/profiles.hpp"

#include "base/text.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "server_records/requests.hpp"
#include "zorv_rules/palette.hpp"
#include "zorv_rules/wire.hpp"
#include "zorv_server/base/crypto.hpp"
#include "zorv_server/play/catalogue.hpp"

namespace zorv_server::profiles {

namespace api = zorv_server_api;

namespace {

// Both limits are spelled out again in the text of kBadHandle, so they change together.
constexpr std::size_t kHandleMin = 2, kHandleMax = 16;
constexpr std::int32_t kVolumeMax = 10;
// The client's own defaults: the mixer's levels and the settings page's choices.
constexpr std::int32_t kStartingVolume = 7;
// Creation stores this unchecked, so it has to stay one of the names difficulty_fits accepts.
constexpr std::string_view kStartingDifficulty = "intermediate";
// Has to stay an entry of kAiSquads, since creation does not check it and an update would refuse
// anything else.
constexpr std::string_view kStartingAiSquad = "random";
constexpr std::string_view kFirstSquadName = "Squad 1";
constexpr std::array<std::string_view, 2> kAiSquads = {"own", "random"};

const ApiError kNotYours{403, "forbidden", "That profile is not yours."};
const ApiError kHasOne{409, "profile_exists", "This account has a profile already."};
const ApiError kBadHandle{400, "invalid_handle", "A name is 2 to 16 letters, digits or underscores."};
const ApiError kHandleTaken{409, "handle_taken", "That name is taken. Choose another."};
const ApiError kBadPrimary{400, "invalid_color", "Choose a body colour from the palette."};
const ApiError kBadSecondary{400, "invalid_color", "Choose an accent colour from the palette."};
const ApiError kBadVolume{400, "invalid_volume", "A volume goes from 0 to 10."};
const ApiError kBadAvatar{400, "invalid_avatar", "The avatar must be one of your robots."};
const ApiError kBadMap{400, "invalid_map", "The avatar's backdrop must be one of the maps."};
const ApiError kBadDifficulty{400, "invalid_difficulty", "The difficulty is novice, intermediate or expert."};
const ApiError kBadAiSquad{400, "invalid_ai_squad", "Computer seats play their own squad or a random one."};

// Both ends are allowed: 0 and 10 pass, -1 and 11 do not.
bool volume_fits(std::int32_t v) { return v >= 0 && v <= kVolumeMax; }

// Compares with the names the rules library itself writes, so the match is exact and case counts.
// A difficulty added to the rules is refused here until it joins the list.
bool difficulty_fits(std::string_view text) {
    for (const auto d : {zorv_rules::rules::Difficulty::Novice, zorv_rules::rules::Difficulty::Intermediate,
                         zorv_rules::rules::Difficulty::Expert})
        if (zorv_rules::rules::wire_name(d) == text) return true;
    return false;
}

}  // namespace

// Needs a signed-in call, because the caller is dereferenced without a check. The result is a
// copy: changes to it reach the store only through update_profile.
std::expected<api::Profile, ApiError> own(Call& call, std::string_view id) {
    auto profile = call.tx().profile(id);
    if (!profile || profile->accountId != call.caller->account_id) return std::unexpected(kNotYours);
    return std::move(*profile);
}

// The length is counted in bytes, and the range check comes first, so an empty handle fails before
// its characters are looked at.
bool handle_fits(std::string_view handle) {
    return handle.size() >= kHandleMin && handle.size() <= kHandleMax &&
           std::all_of(handle.begin(), handle.end(), [](char c) {
               // The cast matters: where char is signed, a byte above 127 would be negative, and
               // isalnum is undefined for that.
               return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
           });
}

// Only the key is folded. "Ada" and "ADA" collide as names, while the profile keeps the spelling
// the player typed.
std::string handle_key(std::string_view handle) { return text::folded(handle); }

// The body's own rules are checked before the transaction is asked for, so a malformed request is
// answered without this handler using the store.
Reply create(Call& call) {
    auto body = read_body<api::ProfileCreate>(call.request);
    if (!body) return std::unexpected(body.error());
    if (!handle_fits(body->handle)) return std::unexpected(kBadHandle);
    if (!zorv_rules::palette::primary(body->primaryColor)) return std::unexpected(kBadPrimary);
    if (!zorv_rules::palette::secondary(body->secondaryColor)) return std::unexpected(kBadSecondary);
    // A volume left out is checked as the starting value 7, which passes, so only a volume that
    // was sent can fail here.
    if (!volume_fits(body->effectsVolume.value_or(kStartingVolume)) ||
        !volume_fits(body->musicVolume.value_or(kStartingVolume)))
        return std::unexpected(kBadVolume);

    auto& tx = call.tx();
    if (tx.profile_of_account(call.caller->account_id)) return std::unexpected(kHasOne);
    // Read once, so the profile, its robots and its first squad carry the same creation time.
    const auto now = rfc3339(call.clock.now());
    const auto starters = catalogue::starters();

    api::Profile profile;
    profile.accountId = call.caller->account_id;
    // front() needs at least one starter. The avatar is also one of the robots inserted below,
    // which keeps the rule update() enforces for avatars.
    profile.avatarBot = starters.front();
    profile.avatarMap = zorv_rules::rules::wire_name(zorv_rules::wire::map_or_default(std::nullopt));
    profile.coins = catalogue::kStartingCoins;
    profile.createdAt = profile.updatedAt = now;
    profile.defaultAiDifficulty = kStartingDifficulty;
    profile.defaultAiSquad = kStartingAiSquad;
    profile.effectsVolume = body->effectsVolume.value_or(kStartingVolume);
    profile.handle = body->handle;
    profile.id = new_id();
    profile.musicVolume = body->musicVolume.value_or(kStartingVolume);
    profile.primaryColor = body->primaryColor;
    profile.secondaryColor = body->secondaryColor;
    profile.showTutorial = true;
    // A false result is reported as a taken name. It comes before the robots and the squad are
    // inserted, so neither is written for a refused handle.
    if (!tx.insert_profile(profile, handle_key(profile.handle))) return std::unexpected(kHandleTaken);

    for (const auto& kind : starters) tx.insert_bot(profile.id, {kind, now, new_id()});
    // The squad's fields are filled by position, so reordering the record's members would shift
    // these values. Its robots are the same kinds just inserted, in the same order.
    tx.insert_squad(profile.id, {starters, now, true, new_id(), std::string(kFirstSquadName), now});
    return Response::json(api::json::write(profile), 201);
}

// A field missing from the body keeps its stored value. The checks run in order and the first
// failure is the one reported, even when several fields are wrong.
Reply update(Call& call) {
    auto body = read_body<api::ProfileUpdate>(call.request);
    if (!body) return std::unexpected(body.error());
    auto profile = own(call, call.params[0]);
    if (!profile) return std::unexpected(profile.error());
    auto& tx = call.tx();
    auto& p = *profile;

    if (body->handle) {
        if (!handle_fits(*body->handle)) return std::unexpected(kBadHandle);
        p.handle = *body->handle;
    }
    if (body->primaryColor) {
        if (!zorv_rules::palette::primary(*body->primaryColor)) return std::unexpected(kBadPrimary);
        p.primaryColor = *body->primaryColor;
    }
    if (body->secondaryColor) {
        if (!zorv_rules::palette::secondary(*body->secondaryColor)) return std::unexpected(kBadSecondary);
        p.secondaryColor = *body->secondaryColor;
    }
    if (body->effectsVolume) {
        if (!volume_fits(*body->effectsVolume)) return std::unexpected(kBadVolume);
        p.effectsVolume = *body->effectsVolume;
    }
    if (body->musicVolume) {
        if (!volume_fits(*body->musicVolume)) return std::unexpected(kBadVolume);
        p.musicVolume = *body->musicVolume;
    }
    // The robots are read only when an avatar was sent. Owning one robot of that definition is
    // enough; the comparison is by kind, not by the robot's own id.
    if (body->avatarBot) {
        const auto bots = tx.bots(p.id);
        if (std::none_of(bots.begin(), bots.end(), [&](const api::Bot& b) { return b.definitionId == *body->avatarBot; }))
            return std::unexpected(kBadAvatar);
        p.avatarBot = *body->avatarBot;
    }
    // Parsing serves only as the check; the text stored is the one the client sent.
    if (body->avatarMap) {
        if (!zorv_rules::wire::parse_map(*body->avatarMap)) return std::unexpected(kBadMap);
        p.avatarMap = *body->avatarMap;
    }
    if (body->defaultAiDifficulty) {
        if (!difficulty_fits(*body->defaultAiDifficulty)) return std::unexpected(kBadDifficulty);
        p.defaultAiDifficulty = *body->defaultAiDifficulty;
    }
    if (body->defaultAiSquad) {
        if (std::find(kAiSquads.begin(), kAiSquads.end(), *body->defaultAiSquad) == kAiSquads.end())
            return std::unexpected(kBadAiSquad);
        p.defaultAiSquad = *body->defaultAiSquad;
    }
    if (body->showTutorial) p.showTutorial = *body->showTutorial;
    // Moves on every accepted update, even when the body named no field.
    p.updatedAt = rfc3339(call.clock.now());
    // The key is derived again from the current handle, changed or not, so the two never drift
    // apart. Going from "Ada" to "ADA" changes the handle but leaves the key equal.
    if (!tx.update_profile(p, handle_key(p.handle))) return std::unexpected(kHandleTaken);
    return Response::json(api::json::write(p));
}

}  // namespace zorv_server::profiles
