#pragma once
// The transaction both backends share: every Tx method written once over the statements of
// statements.hpp, and the few ways a backend runs one. A backend adds its begin, commit and
// roll back, its notifications, and the methods its database does its own way.

#include <array>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/sql.hpp"
#include "zorv_server/store/remembered.hpp"
#include "zorv_server/store/store.hpp"

namespace zorv_server::store {

// A write sent unread changed other than the rows it was to.
[[noreturn]] void moved_on(std::string_view doing);

// The text with the state at `place` left out, as a row that names its state keeps it.
std::string without_state(std::string_view text, StatePlace place);

class SqlTx : public Tx {
public:
    // A read keeps in `remembered`, when given, what it found that may be kept; the mark is taken
    // here, before the backend begins the transaction.
    explicit SqlTx(Mode mode, Remembered* remembered = nullptr)
        : mode_(mode), remembered_(remembered), mark_(remembered ? remembered->mark() : 0) {}
    SqlTx(const SqlTx&) = delete;
    SqlTx& operator=(const SqlTx&) = delete;

    void commit() final;

    bool insert_account(const Account& account) override;
    std::optional<Account> account_by_email_key(std::string_view email_key) override;
    std::optional<Account> account_by_id(std::string_view id) override;

    void insert_sign_in(const SignIn& sign_in) override;
    std::optional<SignIn> sign_in(std::string_view id) override;
    void revoke_sign_in(std::string_view id, std::int64_t at) override;
    void insert_access_token(const AccessToken& token) override;
    std::optional<AccessToken> access_token(std::string_view hash) override;
    void insert_refresh_token(const RefreshToken& token) override;
    std::optional<RefreshToken> refresh_token(std::string_view hash) override;
    bool use_refresh_token(std::string_view hash, std::int64_t at) override;
    void delete_expired(std::int64_t now) override;

    bool insert_profile(const zorv_server_api::Profile& profile, std::string_view handle_key) override;
    std::optional<zorv_server_api::Profile> profile(std::string_view id) override;
    std::optional<zorv_server_api::Profile> profile_of_account(std::string_view account_id) override;
    bool update_profile(const zorv_server_api::Profile& profile, std::string_view handle_key) override;
    bool spend_coins(std::string_view profile_id, std::int32_t amount, std::string_view updated_at) override;
    bool insert_bot(std::string_view profile_id, const zorv_server_api::Bot& bot) override;
    std::vector<zorv_server_api::Bot> bots(std::string_view profile_id) override;
    void insert_squad(std::string_view profile_id, const zorv_server_api::Squad& squad) override;
    std::vector<zorv_server_api::Squad> squads(std::string_view profile_id) override;
    std::optional<zorv_server_api::Squad> squad(std::string_view profile_id, std::string_view id) override;
    void update_squad(std::string_view profile_id, const zorv_server_api::Squad& squad) override;
    void delete_squad(std::string_view profile_id, std::string_view id) override;
    void set_default_squad(std::string_view profile_id, std::string_view id,
                           std::string_view updated_at) override;
    void add_coins(std::string_view profile_id, std::int32_t amount, std::string_view updated_at) override;
    std::int32_t rating(std::string_view profile_id) override;
    void set_rating(std::string_view profile_id, std::int32_t rating) override;
    std::optional<std::string> last_map(std::string_view profile_id) override;
    void set_last_map(std::string_view profile_id, std::string_view map) override;

    bool insert_match(const MatchRow& row, std::string_view initial_state,
                      std::span<const std::string> profile_ids) override;
    bool update_match(const MatchRow& row, std::int64_t expected_version) override;
    std::optional<MatchRow> match(std::string_view id) override;
    bool holds_match(const MatchRow& row) override;
    std::optional<std::string> initial_state(std::string_view match_id) override;
    bool seated(std::string_view match_id, std::string_view profile_id) override;
    std::vector<std::string> unfinished_matches() override;
    std::vector<std::string> unfinished_matches_of(std::string_view profile_id) override;
    bool insert_command(std::string_view match_id, const CommandRow& row) override;
    std::vector<CommandRow> commands(std::string_view match_id) override;
    std::optional<std::string> state_at(std::string_view match_id, std::int64_t version) override;
    bool replace_match(const MatchRow& row, const MatchRow& held) override;
    void store_match(const MatchRow& row, std::int64_t expected_version) override;
    void store_command(std::string_view match_id, const CommandRow& row) override;

    bool insert_history(std::string_view profile_id, std::string_view match_id,
                        std::string_view entry) override;
    std::vector<HistoryRow> history(std::string_view profile_id, std::optional<std::int64_t> before,
                                    std::size_t limit) override;

    bool insert_lobby(const LobbyRow& row) override;
    bool update_lobby(const LobbyRow& row, std::int64_t expected_version) override;
    std::optional<LobbyRow> lobby(std::string_view id) override;
    std::optional<LobbyRow> lobby_by_code(std::string_view code) override;
    bool seat_in_lobby(std::string_view profile_id, std::string_view lobby_id) override;
    void unseat_from_lobby(std::string_view profile_id) override;
    void empty_lobby(std::string_view lobby_id) override;
    std::optional<std::string> lobby_of(std::string_view profile_id) override;

    bool insert_search(const SearchRow& row) override;
    bool update_search(std::string_view account_id, std::string_view seeker) override;
    bool delete_search(std::string_view account_id) override;
    std::optional<SearchRow> search(std::string_view account_id) override;
    std::vector<SearchRow> searches(std::string_view playlist_id) override;
    void put_announcement(std::string_view account_id, const AnnouncementRow& row) override;
    std::optional<AnnouncementRow> take_announcement(std::string_view account_id, std::int64_t now) override;
    std::optional<AnnouncementRow> announcement(std::string_view account_id, std::int64_t now) override;
    void delete_announcements_before(std::int64_t now) override;

    std::optional<MatchRow> lock_match(std::string_view id) override;
    std::vector<EventRow> events(std::string_view channel, std::int64_t after, std::int64_t upto) override;
    void delete_events_before(std::int64_t at) override;

    void schedule_timer(std::string_view name, std::int64_t due_at) override;
    void cancel_timer(std::string_view name) override;
    std::vector<TimerRow> claim_timers(std::string_view owner, std::int64_t now, std::int64_t lease_until,
                                       std::size_t limit) override;
    WokenTimer schedule_and_claim(std::string_view name, std::string_view owner, std::int64_t now,
                                  std::int64_t lease_until) override;
    std::size_t renew_leases(std::string_view owner, std::int64_t lease_until) override;
    void release_timers(std::string_view owner) override;
    std::optional<std::int64_t> next_timer_at() override;

    void put_presence(const PresenceRow& row) override;
    void refresh_presence(std::string_view instance, std::int64_t seen_at) override;
    std::vector<PresenceRow> presence(std::string_view channel, std::string_view account_id) override;
    void delete_presence_before(std::int64_t at) override;

protected:
    // ---- what a backend runs --------------------------------------------------------------
    // Commits a transaction still open.
    virtual void commit_open() = 0;
    // A statement whose rows are read.
    virtual Rows run_read(const Sql& sql, Values values) = 0;
    // A write whose answer is read. A database that would refuse the rest of the transaction
    // after a failed statement undoes this one alone.
    virtual Rows run_write(const Sql& sql, Values values) = 0;
    // A write whose answer nobody waits for: it fails the transaction, at the latest when it
    // commits, when it failed or changed other than `changes` rows. Here it runs at once.
    virtual void run_unanswered(const Sql& sql, std::optional<int> changes, Values values);
    // Several statements as one write, undone together when one fails.
    virtual bool run_together(const Sql&, const std::function<bool()>& work) { return work(); }
    // The sign-ins this transaction revoked, once its commit ended or failed: what the store
    // remembers of them goes.
    virtual void forget_revoked(std::span<const std::string> sign_in_ids);

    // Refuses a statement in a transaction that has ended, and a write in a read.
    void check(const Sql& sql) const;

    template <class... Args>
    Rows read(const Sql& sql, const Args&... args) {
        check(sql);
        const std::array<Value, sizeof...(Args)> values{Value(args)...};
        return run_read(sql, values);
    }
    template <class... Args>
    Rows write(const Sql& sql, const Args&... args) {
        check(sql);
        const std::array<Value, sizeof...(Args)> values{Value(args)...};
        return run_write(sql, values);
    }
    template <class... Args>
    void send(const Sql& sql, std::optional<int> changes, const Args&... args) {
        check(sql);
        const std::array<Value, sizeof...(Args)> values{Value(args)...};
        run_unanswered(sql, changes, values);
    }
    // The writes of `work` as one.
    bool together(const Sql& sql, const std::function<bool()>& work) {
        check(sql);
        return run_together(sql, work);
    }

    Mode mode_;
    bool open_ = false;

private:
    // What a read found that the store may remember; none in a write, which reads storage.
    Remembered* keeping() const { return mode_ == Mode::Read ? remembered_ : nullptr; }

    Remembered* remembered_;
    std::uint64_t mark_;
    std::vector<std::string> revoked_;  // the sign-ins it revoked, forgotten once it commits
};

// ---- the schema -----------------------------------------------------------------------------

// One connection as the schema steps use it, outside the pool.
class SchemaSession {
public:
    virtual ~SchemaSession() = default;
    virtual Rows run(const Sql& sql, Values values) = 0;
    // Constant text of one or more statements; nothing is bound.
    virtual void exec(std::string_view text, std::string_view doing) = 0;
    // A write transaction, and its commit once it is on disk.
    virtual void begin() = 0;
    virtual void commit() = 0;
    // Never throws; a connection it leaves inside a transaction is not used again.
    virtual void roll_back() noexcept = 0;
};

// Whether the database holds the tables of some other program: looked at before anything is
// written, so such a database stays as it was. The error names it.
std::expected<void, std::string> check_ours(SchemaSession& session, const std::string& name);

// Applies the steps the database lacks, each in its own transaction, the last step read again
// inside it, so two servers starting on one database never apply a step twice. `steps` holds
// step N at N - 1, in the backend's words. The error is the refusal of a newer database.
std::expected<void, std::string> migrate(SchemaSession& session, std::span<const std::string_view> steps,
                                         const std::string& name);

}  // namespace zorv_server::store
