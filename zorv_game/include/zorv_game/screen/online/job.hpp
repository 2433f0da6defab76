/*
 * Messages between the screens and the worker thread. A screen fills one alternative of a job and
 * hands it over whole; `run_job` takes it by value, blocks on the client and returns one reply,
 * which the receiver tells apart with `is` or `get`. Lobby changes nest a second variant inside
 * the job, so handling one takes two dispatches. A reply holds no link to its job, so where the
 * two must be matched the reply carries an id or request number of its own.
 */
#pragma once
// What the screens ask of the online worker, and its one answer per job. Each type is a
// variant whose index is its kind; every text and record is owned by the value.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "account_records/hangar.hpp"
#include "account_records/history.hpp"
#include "account_records/profile.hpp"
#include "account_records/replay.hpp"
#include "account_records/secret.hpp"
#include "account_records/session.hpp"
#include "server_records/lobby.hpp"
#include "server_records/match.hpp"
#include "server_records/matchmaking.hpp"
#include "server_records/playlist.hpp"
#include "server_records/requests.hpp"
#include "zorv_game/net/client.hpp"
#include "zorv_game/screen/core/online_match.hpp"

namespace zorv_game::screen::online {

// The values count from 0 and serve as indexes into `kDifficultyNames`, so a new or moved level
// needs the same change there.
enum class AiDifficulty : std::uint8_t { Novice, Intermediate, Expert };
inline constexpr std::array<std::string_view, 3> kDifficultyNames = {"novice", "intermediate", "expert"};
// Intermediate is 1 and gives "intermediate". The index is unchecked: a number outside 0 to 2 cast
// to the enum would read past the array. The view points at a literal, so it stays valid for the
// whole run.
constexpr std::string_view difficulty_name(AiDifficulty d) { return kDifficultyNames[static_cast<std::size_t>(d)]; }

// The change a lobby job carries.
struct LobbyEdit {
    struct AddSeat { std::string lobby_id; std::string kind; };  // "guest" or "ai"
    struct RemoveSeat { std::string lobby_id; std::string seat_id; };
    struct ReturnToLobby { std::string lobby_id; };
    struct SetSeatSquad { std::string lobby_id; std::string seat_id; std::string squad_id; };
    struct SetSeatRandomSquad { std::string lobby_id; std::string seat_id; };
    struct SetSeatDifficulty { std::string lobby_id; std::string seat_id; AiDifficulty difficulty; };
    // The `unique_ptr` makes this alternative move-only, and with it `LobbyEdit` and the whole
    // `Job`: pass them on with `std::move`.
    struct UpdateSettings { std::string lobby_id; std::unique_ptr<zorv_server_api::LobbyUpdate> update; };

    std::variant<AddSeat, RemoveSeat, ReturnToLobby, SetSeatSquad, SetSeatRandomSquad, SetSeatDifficulty,
                 UpdateSettings>
        value;
};

// A default-made job is a `Resume`, the first alternative. A new kind needs both its struct and an
// entry in the variant's list below.
struct Job {
    struct Resume {};
    struct CheckUpdate {};
    struct Register { std::string email; auth_api::Secret password; };
    struct SignIn { std::string email; auth_api::Secret password; };
    struct SignOut {};
    struct CreateProfile { std::string handle, primary_color, secondary_color; };
    struct SaveVolumes { std::string profile_id; std::int8_t music_volume = 0; std::int8_t effects_volume = 0; };
    struct SaveTutorialChoice { std::string profile_id; bool show_tutorial = false; };
    struct SaveAiDefaults { std::string profile_id; zorv_server_api::AiSquad ai_squad{}; AiDifficulty difficulty{}; };
    struct LoadHangar {};
    // `request` has its counterpart in `Reply::History`, so an answer to an earlier request can be
    // told from the answer to the latest one.
    struct LoadHistory {
        std::string profile_id;
        std::optional<std::string> page_token;
        std::uint64_t page_size = 0;
        std::int32_t request = 0;
    };
    struct LoadReplay { std::string match_id; };
    struct CreateSquad { std::string profile_id; std::vector<std::string> bot_definition_ids; std::optional<std::string> name; };
    struct UpdateSquad {
        std::string profile_id, squad_id;
        std::vector<std::string> bot_definition_ids;
        std::optional<std::string> name;
    };
    struct DeleteSquad { std::string profile_id, squad_id; };
    struct MakeDefaultSquad { std::string profile_id, squad_id; };
    struct PurchaseBot { std::string profile_id, bot_definition_id; };
    // Every field is a plain string, so the job cannot mark one as left out; an empty string is
    // still a value.
    struct UpdateProfile { std::string profile_id, handle, primary_color, secondary_color, avatar_bot, avatar_map; };
    struct CreateLobby { bool leave_current_lobby = false; };
    struct JoinByCode { std::string code; bool leave_current_lobby = false; };
    struct FindSessionLobby {};
    struct EditLobby { LobbyEdit edit; };
    struct LeaveLobby { std::string lobby_id; };
    struct ExitLobby { std::string lobby_id; };
    struct CloseLobby { std::string lobby_id; };
    struct StartLobbyMatch { std::string lobby_id; };
    struct StartTutorial {};
    struct LoadPlaylists {};
    struct Search { std::string playlist_id; std::optional<std::string> squad_id; bool leave_current_lobby = false; };
    struct CancelSearch {};
    struct PlayAgainstAi {};
    // `expected_version`: the server version of the state the command was made against.
    struct Command { std::string match_id; MatchJob command; std::int64_t expected_version = 0; };
    struct LoadMatch { std::string match_id; };
    struct Surrender { std::string match_id; };

    std::variant<Resume, CheckUpdate, Register, SignIn, SignOut, CreateProfile, SaveVolumes, SaveTutorialChoice,
                 SaveAiDefaults, LoadHangar, LoadHistory, LoadReplay, CreateSquad, UpdateSquad, DeleteSquad,
                 MakeDefaultSquad, PurchaseBot, UpdateProfile, CreateLobby, JoinByCode, FindSessionLobby, EditLobby,
                 LeaveLobby, ExitLobby, CloseLobby, StartLobbyMatch, StartTutorial, LoadPlaylists, Search,
                 CancelSearch, PlayAgainstAi, Command, LoadMatch, Surrender>
        value;

    // `V` must stand in the variant's list exactly once; asking for another type does not compile.
    template <class V>
    bool is() const { return std::holds_alternative<V>(value); }
};

// The text a failed job's reply carries; none for the jobs that never fail.
std::optional<std::string_view> label(const Job& job);

// Several alternatives share a name with a server record or a job kind. Inside this struct the
// short name means the reply, so the records keep their `zorv_server_api::` prefix.
struct Reply {
    using NetError = net::client::NetError;
    struct LatestBuild { std::optional<std::string> version; };
    struct Playlists { std::vector<zorv_server_api::Playlist> playlists; };
    struct Search { zorv_server_api::MatchmakingSearch search; };
    struct Hangar { zorv_server_api::Hangar hangar; };
    // Failure can travel inside `result`, which keeps the request number beside the error;
    // `Failed` has no place for it.
    struct History { std::int32_t request = 0; net::client::Result<zorv_server_api::MatchHistoryList> result; };
    // As with the history, the id stays readable beside `result` even when that holds an error.
    // The `unique_ptr` means the replay has one owner and must be moved out.
    struct Replay {
        net::client::Result<std::unique_ptr<zorv_server_api::MatchReplay>> result;
        std::string match_id;
    };
    struct SquadSaved { std::string squad_id; zorv_server_api::Hangar hangar; };
    struct Purchased { std::string bot_definition_id; zorv_server_api::Profile profile; zorv_server_api::Hangar hangar; };
    struct Session { std::optional<zorv_server_api::GameSession> session; };
    struct SignedOut {};
    struct Done {};
    struct Profile { zorv_server_api::Profile profile; };
    struct SettingsSaved {};
    struct Lobby { zorv_server_api::Lobby lobby; };
    struct SessionLobby { std::optional<zorv_server_api::Lobby> lobby; };
    struct NoLobby { std::string code; };
    // Same payload as `MatchUpdated`; only the alternative held tells the two apart.
    struct Match { zorv_server_api::Match match; };
    struct MatchUpdated { zorv_server_api::Match match; };
    struct CommandResult { zorv_server_api::MatchCommandResult result; };
    // `label` is an owned copy, so the reply does not depend on the job's lifetime.
    struct Failed { std::string label; NetError error; };

    std::variant<LatestBuild, Playlists, Search, Hangar, History, Replay, SquadSaved, Purchased, Session, SignedOut,
                 Done, Profile, SettingsSaved, Lobby, SessionLobby, NoLobby, Match, MatchUpdated, CommandResult, Failed>
        value;

    template <class V>
    bool is() const { return std::holds_alternative<V>(value); }
    // Null when the reply is of another kind, so test it before use. The pointer leads into this
    // reply and dangles once the reply is destroyed or its value replaced.
    template <class V>
    const V* get() const { return std::get_if<V>(&value); }
};

// Performs one job with blocking calls on the worker thread; every outcome is a reply.
Reply run_job(net::client::Client& client, Job job);

}  // namespace zorv_game::screen::online
