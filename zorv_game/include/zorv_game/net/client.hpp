#pragma once
// The one door from the game to the game server's HTTP API: a blocking client shared by the
// online worker and the live-link threads. Every exchange ends in a reply record, no record
// (a blank reply), or a NetError.

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "account_records/auth.hpp"
#include "account_records/hangar.hpp"
#include "account_records/history.hpp"
#include "account_records/profile.hpp"
#include "account_records/replay.hpp"
#include "account_records/secret.hpp"
#include "account_records/session.hpp"
#include "platform/lock.hpp"
#include "server_records/json_fwd.hpp"
#include "server_records/lobby.hpp"
#include "server_records/match.hpp"
#include "server_records/matchmaking.hpp"
#include "server_records/playlist.hpp"
#include "server_records/requests.hpp"
#include "zorv_game/net/body.hpp"
#include "zorv_game/net/error.hpp"

namespace zorv_game::net::client {

// The per-user data root joined with "ZORV", or none when this user has no such root; callers
// then skip their writes rather than fall back to a folder other users can reach. Creates
// nothing: writers make it with platform::create_private_folders, so it is theirs alone.
std::optional<std::filesystem::path> data_dir();

// What a client is made from. Client() reads it from the environment; tests build their own.
struct ClientSettings {
    std::string base_url;
    std::optional<std::filesystem::path> data_dir;
    std::string session = "default";
    std::chrono::milliseconds timeout{10'000};
    // An extra certificate (PEM) to trust, for the loopback TLS server of the tests. Nothing
    // outside a test can set it.
    std::optional<std::string> trust_anchor;
};

// The environment's settings: install::server_url(), data_dir(), ZORV_SESSION or "default".
ClientSettings settings_from_environment();

// A session name that keeps the session files inside "sessions": not ".", "..", and free of
// "/", "\" and NUL.
bool session_name_usable(std::string_view name);

// data / "sessions" / "{session}.token", or none without a data folder or with a name that
// would leave the folder.
std::optional<std::filesystem::path> token_path(const ClientSettings& settings);

// Any one JSON value, read and dropped: the replies whose content no caller uses.
struct AnyJson {};
bool read_json(zorv_server_api::json::Reader& in, AnyJson& out);

// A reply whose status was below 400; `body` has invalid UTF-8 replaced by "?".
struct Received {
    std::string body;
};

class Transport;  // the libcurl handles behind every exchange

struct Tokens {
    auth_api::Secret access;  // empty right after a resume, until the first refresh
    auth_api::Secret refresh;
};

// A match command; its type names the verb of the request.
using Command = std::variant<zorv_server_api::PlaceCommand, zorv_server_api::OrderCommand, zorv_server_api::PassCommand,
                             zorv_server_api::UndoCommand, zorv_server_api::UpgradeCommand>;

// One GET of base_url + path without a token, on the client's libcurl set-up (time-out, size
// limit, verified TLS, no redirects, plain http only to this computer), keeping the bytes
// exactly as sent. Anything but status 200 with a body is an error.
Result<std::string> fetch_bytes(std::string_view base_url, std::string_view path, const ClientSettings& settings);

// The server's refusals reworded for the sign-in form; only a Server error's message changes.
NetError readable_credentials(NetError error);

class Client {
public:
    Client();
    explicit Client(ClientSettings settings);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    const std::string& base_url() const { return settings_.base_url; }
    const ClientSettings& settings() const { return settings_; }
    const std::optional<std::filesystem::path>& token_path() const { return token_path_; }

    // The record-reading exchanges below are defined in client_replies.hpp.
    // One exchange (none when the method is refused); never renews. `body` and `token` may be
    // null. Gives the record, none for a blank reply, or the error.
    template <class R>
    Result<std::optional<R>> send(std::string_view method, std::string_view path, const erased::Body* body,
                                  const auth_api::Secret* token);

    // With the current access token, renewed once on 401; a record is required.
    template <class R>
    Result<R> call_json(std::string_view method, std::string_view path, const erased::Body* body = nullptr);

    // A DELETE with the current access token, renewed once on 401. A blank reply is success; any
    // other must be one JSON value, which is dropped.
    Result<void> call(std::string_view path);

    // A copy of the held access token; none while signed out.
    std::optional<auth_api::Secret> access_token() const;

    // ---- sign-in and the session files ---------------------------------------------------
    // Takes this session's lock file, once for the client's life.
    Result<void> claim_session();
    Result<void> login(std::string_view email, const auth_api::Secret& password);
    // Creates the account; does not sign in.
    Result<void> register_(std::string_view email, const auth_api::Secret& password);
    // Renews the pair with the refresh token; a refusal drops it.
    Result<void> refresh();
    // Signs in again from the token file: true when signed in, false without a usable saved
    // sign-in.
    Result<bool> resume();
    // Tells the server and forgets the pair; does nothing when the session is another
    // window's.
    void sign_out();
    // Holds the pair and writes the token file; a file that cannot be written is only lost
    // for the next run.
    void keep(const auth_api::AuthenticatedSession& session);
    void forget();

    // ---- the server's endpoints: one exchange each, two when the renewal applies ---------
    Result<zorv_server_api::GameSession> game_session();
    Result<zorv_server_api::Hangar> hangar();
    Result<zorv_server_api::MatchmakingSearch> search(std::string_view playlist_id, std::optional<std::string> squad_id,
                                                      bool leave_current_lobby);
    Result<std::vector<zorv_server_api::Playlist>> playlists();
    // The first open lobby with the code, or none; a further page is never asked for.
    Result<std::optional<zorv_server_api::Lobby>> find_lobby(std::string_view code);
    Result<zorv_server_api::Lobby> create_lobby(bool leave_current_lobby);
    Result<zorv_server_api::Lobby> update_lobby(std::string_view lobby_id, const zorv_server_api::LobbyUpdate& update);
    Result<void> delete_lobby(std::string_view lobby_id);
    Result<zorv_server_api::Lobby> join_lobby(std::string_view lobby_id, std::string_view code, bool leave_current_lobby);
    Result<zorv_server_api::Lobby> return_to_lobby(std::string_view lobby_id);
    Result<zorv_server_api::Lobby> add_seat(std::string_view lobby_id, zorv_server_api::SeatKind kind);
    Result<zorv_server_api::Lobby> remove_seat(std::string_view lobby_id, std::string_view seat_id);
    Result<zorv_server_api::Lobby> set_seat_squad(std::string_view lobby_id, std::string_view seat_id,
                                                  std::string_view squad_id);
    Result<zorv_server_api::Lobby> set_seat_random_squad(std::string_view lobby_id, std::string_view seat_id);
    // "novice", "intermediate" or "expert"
    Result<zorv_server_api::Lobby> set_seat_difficulty(std::string_view lobby_id, std::string_view seat_id,
                                                       std::string_view difficulty);
    // Both volumes are left out of the body.
    Result<zorv_server_api::Profile> create_profile(std::string_view handle, std::string_view primary_color,
                                                    std::string_view secondary_color);
    Result<zorv_server_api::Squad> update_squad(std::string_view profile_id, std::string_view squad_id,
                                                const zorv_server_api::SquadUpdate& update);
    Result<void> delete_squad(std::string_view profile_id, std::string_view squad_id);
    Result<zorv_server_api::Squad> make_default_squad(std::string_view profile_id, std::string_view squad_id);
    Result<zorv_server_api::BotPurchaseResult> purchase_bot(std::string_view profile_id, std::string_view bot_definition_id);
    Result<zorv_server_api::MatchHistoryList> match_history(std::string_view profile_id, std::uint64_t page_size,
                                                            const std::optional<std::string>& page_token);
    Result<zorv_server_api::Match> start_tutorial();
    Result<zorv_server_api::Match> play_against_ai();
    Result<zorv_server_api::MatchReplay> match_replay(std::string_view match_id);
    Result<zorv_server_api::MatchCommandResult> submit(std::string_view match_id, const Command& command);
    Result<zorv_server_api::Match> ready(std::string_view match_id, std::optional<std::int64_t> expected_version);
    Result<zorv_server_api::Match> watched(std::string_view match_id);
    // The newest published build's label: no token, no renewal; 404 and a blank reply give none.
    Result<std::optional<std::string>> latest_build();

    // The raw exchange behind send: status below 400 gives the body.
    Result<Received> exchange(std::string_view method, std::string_view path, const erased::Body* body,
                              const auth_api::Secret* token);

    template <class R>
    static Result<std::optional<R>> parse(const std::string& body);

    static bool blank(std::string_view body);
    // "{method} {path} had no body"
    static NetError no_body(std::string_view method, std::string_view path);

private:
    // The exchange with the current token, and the one renewal.
    Result<Received> authorised(std::string_view method, std::string_view path, const erased::Body* body);
    // One refresh at a time: a caller that met a 401 with `used` skips the server when another
    // thread renewed the pair meanwhile, since the server takes each refresh token once.
    Result<void> renew(const std::optional<auth_api::Secret>& used);

    ClientSettings settings_;
    std::optional<std::filesystem::path> token_path_;
    std::unique_ptr<Transport> transport_;

    // Never held across a request or a file operation.
    mutable std::mutex tokens_mutex_;
    std::optional<Tokens> tokens_;
    // Held across the refresh request.
    std::mutex refresh_mutex_;
    // Held for the whole of claim_session.
    std::mutex session_mutex_;
    std::optional<platform::FileLock> session_lock_;
};

}  // namespace zorv_game::net::client
