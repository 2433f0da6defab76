/*
 * Runs the store's typed operations as constant SQL statements: values are bound in, and rows come
 * back through readers that go by column position. Small helpers shape each answer into the first
 * row, every row, or whether exactly one row changed, so a write that loses a conflict can answer
 * false instead of throwing. A match's record is written with its state cut out, and the state is
 * put back at its remembered place on reading. Sign-ins revoked in a transaction gather in it and
 * leave the shared memory only when it commits. The schema steps and the thread's flags for
 * background writes and deferred syncs stand at the end.
 */
#include "store/sql_tx.hpp"

#include <fmt/core.h>

#include <utility>

#include "server_records/json.hpp"
#include "store/listeners.hpp"
#include "store/statements.hpp"

namespace zorv_server::store {

// Pastes the command and the state in unescaped, so both must already be JSON. Command {"a":1},
// state {} and sequence 7 give {"command":{"a":1},"state":{},"type":"match_command","version":7}.
std::string command_event_text(std::string_view command, std::string_view state, std::int64_t sequence) {
    std::string out;
    // The fixed parts take 55 characters, which leaves 9 for the sequence; a longer one only makes
    // the string grow again.
    out.reserve(command.size() + state.size() + 64);
    out += "{\"command\":";
    out += command;
    out += ",\"state\":";
    out += state;
    out += ",\"type\":\"match_command\",\"version\":";
    zorv_server_api::json::write_i64(out, sequence);
    out += '}';
    return out;
}

using namespace sql;

// Never returns. `doing` completes the sentence, so it must read as a verb phrase after "could
// not".
void moved_on(std::string_view doing) {
    throw Failure(fmt::format("the database could not {}: the row it was to change had moved on", doing));
}

// The opposite of put_state(). From {"s":[1],"v":2} with the place at 5, size 3, it leaves
// {"s":,"v":2}, which is not JSON until the state is put back at 5.
std::string without_state(std::string_view text, StatePlace place) {
    // The first test keeps the subtraction from going below zero, and subtracting instead of
    // adding `at` and `size` keeps a huge size from wrapping round and passing.
    if (place.at > text.size() || place.size > text.size() - place.at)
        throw Failure("a state's place lies outside the text it is to be taken from");
    std::string out;
    out.reserve(text.size() - place.size);
    out += text.substr(0, place.at);
    out += text.substr(place.at + place.size);
    return out;
}

namespace {

// ---- rows -----------------------------------------------------------------------------------

Account account_from(const Rows& r) { return {r.text(0), r.text(1), r.text(2), r.text(3), r.text(4)}; }

// Columns go by position, so each statement read with this must select them in this order;
// kProfile and kProfileOfAccount both are. A column added in the middle shifts every later one
// without any error from the compiler.
zorv_server_api::Profile profile_from(const Rows& r) {
    zorv_server_api::Profile p;
    p.id = r.text(0);
    p.accountId = r.text(1);
    p.handle = r.text(2);
    p.coins = static_cast<std::int32_t>(r.integer(3));
    p.primaryColor = r.text(4);
    p.secondaryColor = r.text(5);
    p.avatarBot = r.text(6);
    p.avatarMap = r.text(7);
    p.defaultAiDifficulty = r.text(8);
    p.defaultAiSquad = r.text(9);
    p.effectsVolume = static_cast<std::int32_t>(r.integer(10));
    p.musicVolume = static_cast<std::int32_t>(r.integer(11));
    p.showTutorial = r.boolean(12);
    p.createdAt = r.text(13);
    p.updatedAt = r.text(14);
    return p;
}

// A squad's robots are kept as the JSON list the records write.
std::string id_list(const std::vector<std::string>& ids) { return zorv_server_api::json::write(ids); }

zorv_server_api::Squad squad_from(const Rows& r) {
    zorv_server_api::Squad s;
    // A list that does not parse stops the read with a Failure; otherwise the squad would look
    // like one with no robots.
    auto ids = zorv_server_api::json::read<std::vector<std::string>>(r.text(0));
    if (!ids) throw Failure("the database holds a squad whose robot list does not read");
    s.botDefinitionIds = std::move(*ids);
    s.createdAt = r.text(1);
    s.default_ = r.boolean(2);
    s.id = r.text(3);
    s.name = r.text(4);
    s.updatedAt = r.text(5);
    return s;
}

// `text` with the state that was left out at `at` put back; its place in the text made.
StatePlace put_state(std::string& text, std::int64_t at, const std::optional<std::string>& state,
                     std::string_view what) {
    // The sign is tested before the cast, since a negative place would turn into a huge unsigned
    // one. A place equal to the text's size is allowed: the state then goes on the end.
    if (!state || at < 0 || static_cast<std::size_t>(at) > text.size())
        throw Failure(fmt::format("{} names a state that is not stored", what));
    // Only `at` is stored, never the size: the returned place takes its size from the state just
    // inserted. A state of 3 characters put back at 5 gives the place {5, 3}.
    text.insert(static_cast<std::size_t>(at), *state);
    return {static_cast<std::size_t>(at), state->size()};
}

// Column 5 is where the state was left out and column 6 the state itself. When column 5 is NULL
// the record was stored whole, and row.state stays empty.
MatchRow match_from(const Rows& r) {
    MatchRow row{r.text(0), r.boolean(1), r.integer(2), r.text(3), r.text(4), std::nullopt};
    if (const auto at = r.maybe_integer(5))
        row.state = put_state(row.record, *at, r.maybe_text(6), fmt::format("match {}", row.id));
    return row;
}

// The record as a row keeps it, and where its state was left out.
struct StoredRecord {
    std::string text;
    // Empty when `text` is the whole record; it is then bound as NULL, which match_from() reads
    // back as a row without a state place.
    std::optional<std::int64_t> state_place;
};
// Every statement that writes or compares a match's record must go through this, or the text it
// sends would not equal the form the row keeps.
StoredRecord stored_record(const MatchRow& row) {
    if (!row.state) return {row.record, std::nullopt};
    return {without_state(row.record, *row.state), static_cast<std::int64_t>(row.state->at)};
}

// A row that finishes, or stays finished, is the rare write that sets `finished`.
const Sql& match_update(const MatchRow& row) { return row.finished ? kUpdateMatch : kUpdateUnfinishedMatch; }

LobbyRow lobby_from(const Rows& r) {
    return {r.text(0), r.text(1), r.text(2), r.text(3), r.integer(4), r.text(5)};
}

SearchRow search_from(const Rows& r) { return {r.text(0), r.text(1), r.text(2), r.integer(3), r.text(4)}; }

AnnouncementRow announcement_from(const Rows& r) { return {r.text(0), r.integer(1), r.integer(2)}; }

TimerRow timer_from(const Rows& r) { return {r.text(0), r.integer(1), r.integer(2)}; }

// The first row as `from` reads it; none when there is none.
template <class F>
auto first(Rows&& rows, F from) -> std::optional<decltype(from(rows))> {
    // Rows after the first are not read, so this suits statements that answer with one row at
    // most, or where any one row will do.
    if (!rows.step()) return std::nullopt;
    return from(rows);
}

// Every row as `from` reads it.
template <class F>
auto all(Rows&& rows, F from) -> std::vector<decltype(from(rows))> {
    std::vector<decltype(from(rows))> out;
    while (rows.step()) out.push_back(from(rows));
    return out;
}

std::string first_text(const Rows& r) { return r.text(0); }

// Whether a write changed exactly one row: a conflict the statement passed over changed none.
bool one_changed(Rows&& rows) {
    // The count of changed rows is asked for only once the statement has run to its end.
    rows.finish();
    return rows.changes() == 1;
}

}  // namespace

void SqlTx::commit() {
    if (!open_) throw Failure("cannot commit a transaction that has ended");
    // A revocation is forgotten once readers may see it, and after a failed commit as well: the
    // row storage then holds is not known.
    struct Forget {
        // A local guard, because its destructor runs both when commit_open() returns and when it
        // throws. It is made after the open check, so a commit refused there forgets nothing.
        SqlTx& tx;
        ~Forget() {
            tx.forget_revoked(tx.revoked_);
            tx.revoked_.clear();
        }
    } forget{*this};
    // Must stay after the guard and last: the ids are forgotten as this scope ends. Forgetting
    // them before the commit would let another reader load the row still unrevoked, with the new
    // count as its mark, and keep it.
    commit_open();
}

// With no shared memory attached there is nothing to forget. An empty list is harmless too:
// Remembered::revoked() returns before it counts.
void SqlTx::forget_revoked(std::span<const std::string> sign_in_ids) {
    if (remembered_) remembered_->revoked(sign_in_ids);
}

// Two rules: the transaction must still be open, and one in Read mode refuses every statement
// marked as writing. The mark in Sql decides, not the statement's text, so a new writing statement
// has to set `writes`.
void SqlTx::check(const Sql& sql) const {
    if (!open_) throw Failure(fmt::format("cannot {} in a transaction that has ended", sql.doing));
    if (sql.writes && mode_ == Mode::Read)
        throw Failure(fmt::format("a read transaction cannot {}", sql.doing));
}

// An empty `changes` accepts any number of changed rows. With a number, any other count throws
// through moved_on(), for callers that get no answer to look at.
void SqlTx::run_unanswered(const Sql& sql, std::optional<int> changes, Values values) {
    auto rows = run_write(sql, values);
    rows.finish();
    if (changes && rows.changes() != *changes) moved_on(sql.doing);
}

// ---- accounts, sign-ins and tokens ------------------------------------------------------------

bool SqlTx::insert_account(const Account& a) {
    return one_changed(write(kInsertAccount, a.id, a.email, a.email_key, a.password_hash, a.created_at));
}
std::optional<Account> SqlTx::account_by_email_key(std::string_view email_key) {
    return first(read(kAccountByEmailKey, email_key), account_from);
}
std::optional<Account> SqlTx::account_by_id(std::string_view id) {
    return first(read(kAccountById, id), account_from);
}

void SqlTx::insert_sign_in(const SignIn& s) {
    write(kInsertSignIn, s.id, s.account_id, s.created_at, s.revoked_at).finish();
}
std::optional<SignIn> SqlTx::sign_in(std::string_view id) {
    auto found = first(read(kSignIn, id), [](const Rows& r) {
        return SignIn{r.text(0), r.text(1), r.integer(2), r.maybe_integer(3)};
    });
    // The mark goes along so that a stale row is not kept. If the mark is 4 and a revocation
    // raises the count to 5 before this line, Remembered::keep() sees 5 and drops the row; the
    // caller still gets what it read.
    if (found && keeping()) keeping()->keep(*found, mark_);
    return found;
}
void SqlTx::revoke_sign_in(std::string_view id, std::int64_t at) {
    write(kRevokeSignIn, id, at).finish();
    // Only noted here, after the write has gone through; commit() makes the shared memory forget
    // it. The id is copied, as the view need not live until then.
    revoked_.emplace_back(id);
}

void SqlTx::insert_access_token(const AccessToken& t) {
    write(kInsertAccessToken, t.hash, t.sign_in_id, t.account_id, t.expires_at).finish();
}
std::optional<AccessToken> SqlTx::access_token(std::string_view hash) {
    auto found = first(read(kAccessToken, hash), [](const Rows& r) {
        return AccessToken{r.text(0), r.text(1), r.text(2), r.integer(3)};
    });
    // Kept without a mark, unlike a sign-in: Remembered::revoked() erases sign-ins only, so a kept
    // token alone does not show that its sign-in still stands. Nor is expires_at compared with any
    // time here.
    if (found && keeping()) keeping()->keep(*found);
    return found;
}
void SqlTx::insert_refresh_token(const RefreshToken& t) {
    write(kInsertRefreshToken, t.hash, t.sign_in_id, t.account_id, t.expires_at, t.used_at).finish();
}
std::optional<RefreshToken> SqlTx::refresh_token(std::string_view hash) {
    return first(read(kRefreshToken, hash), [](const Rows& r) {
        return RefreshToken{r.text(0), r.text(1), r.text(2), r.integer(3), r.maybe_integer(4)};
    });
}
// One statement, so two refreshes racing with the same token cannot both win.
bool SqlTx::use_refresh_token(std::string_view hash, std::int64_t at) {
    return one_changed(write(kUseRefreshToken, hash, at));
}
void SqlTx::delete_expired(std::int64_t now) {
    // The order matters: a sign-in can become empty only once its last token is gone, so the
    // sign-ins are cleared after both kinds of token. Run first, that statement would leave them
    // for the next call.
    together(kDeleteExpiredAccess, [&] {
        write(kDeleteExpiredAccess, now).finish();
        write(kDeleteExpiredRefresh, now).finish();
        write(kDeleteEmptySignIns).finish();
        return true;
    });
}

// ---- profiles, robots and squads --------------------------------------------------------------

bool SqlTx::insert_profile(const zorv_server_api::Profile& p, std::string_view handle_key) {
    return one_changed(write(kInsertProfile, p.id, p.accountId, p.handle, handle_key, p.coins, p.primaryColor,
                             p.secondaryColor, p.avatarBot, p.avatarMap, p.defaultAiDifficulty,
                             p.defaultAiSquad, p.effectsVolume, p.musicVolume, p.showTutorial, p.createdAt,
                             p.updatedAt));
}
std::optional<zorv_server_api::Profile> SqlTx::profile(std::string_view id) {
    return first(read(kProfile, id), profile_from);
}
std::optional<zorv_server_api::Profile> SqlTx::profile_of_account(std::string_view account_id) {
    auto found = first(read(kProfileOfAccount, account_id), profile_from);
    // Only the id is kept, not the profile, whose other fields can be changed by update_profile()
    // and the coin methods.
    if (found && keeping()) keeping()->keep_profile_id(account_id, found->id);
    return found;
}
bool SqlTx::update_profile(const zorv_server_api::Profile& p, std::string_view handle_key) {
    return together(kUpdateProfile, [&] {
        // The profile may be the holder itself, so one that changes only its colours and keeps its
        // handle passes. Another profile asking for the same key gets false before anything is
        // written.
        if (auto holder = first(read(kHandleHolder, handle_key), first_text); holder && *holder != p.id)
            return false;
        // The coins, the account and createdAt are not bound, so whatever `p` has there is
        // ignored; the balance changes through spend_coins() and add_coins(). This keeps a profile
        // read earlier from writing an old balance back.
        write(kUpdateProfile, p.id, p.handle, handle_key, p.primaryColor, p.secondaryColor, p.avatarBot,
              p.avatarMap, p.defaultAiDifficulty, p.defaultAiSquad, p.effectsVolume, p.musicVolume,
              p.showTutorial, p.updatedAt)
            .finish();
        return true;
    });
}
bool SqlTx::spend_coins(std::string_view profile_id, std::int32_t amount, std::string_view updated_at) {
    // False means no row was changed, so nothing was spent; the caller must look at it before
    // handing over what the coins were for.
    return one_changed(write(kSpendCoins, profile_id, amount, updated_at));
}
bool SqlTx::insert_bot(std::string_view profile_id, const zorv_server_api::Bot& bot) {
    return one_changed(write(kInsertBot, bot.id, profile_id, bot.definitionId, bot.grantedAt));
}
std::vector<zorv_server_api::Bot> SqlTx::bots(std::string_view profile_id) {
    return all(read(kBots, profile_id), [](const Rows& r) {
        return zorv_server_api::Bot{r.text(0), r.text(1), r.text(2)};
    });
}
void SqlTx::insert_squad(std::string_view profile_id, const zorv_server_api::Squad& s) {
    write(kInsertSquad, s.id, profile_id, s.name, id_list(s.botDefinitionIds), s.default_, s.createdAt,
          s.updatedAt)
        .finish();
}
std::vector<zorv_server_api::Squad> SqlTx::squads(std::string_view profile_id) {
    return all(read(kSquads, profile_id), squad_from);
}
std::optional<zorv_server_api::Squad> SqlTx::squad(std::string_view profile_id, std::string_view id) {
    return first(read(kSquad, profile_id, id), squad_from);
}
void SqlTx::update_squad(std::string_view profile_id, const zorv_server_api::Squad& s) {
    // default_ and createdAt are not bound, so changing s.default_ has no effect here; the default
    // moves through set_default_squad().
    write(kUpdateSquad, profile_id, s.id, s.name, id_list(s.botDefinitionIds), s.updatedAt).finish();
}
void SqlTx::delete_squad(std::string_view profile_id, std::string_view id) {
    write(kDeleteSquad, profile_id, id).finish();
}
// Two statements: the one-default index is checked row by row, so the old default goes first.
void SqlTx::set_default_squad(std::string_view profile_id, std::string_view id, std::string_view updated_at) {
    together(kSetDefault, [&] {
        write(kClearDefault, profile_id).finish();
        write(kSetDefault, profile_id, id, updated_at).finish();
        return true;
    });
}
void SqlTx::add_coins(std::string_view profile_id, std::int32_t amount, std::string_view updated_at) {
    write(kAddCoins, profile_id, amount, updated_at).finish();
}
std::int32_t SqlTx::rating(std::string_view profile_id) {
    auto r = read(kRating, profile_id);
    // A profile without a stored rating reads as the starting one. Nothing is written, so a row
    // appears only once set_rating() runs.
    if (!r.step()) return kStartingRating;
    return static_cast<std::int32_t>(r.integer(0));
}
void SqlTx::set_rating(std::string_view profile_id, std::int32_t rating) {
    write(kSetRating, profile_id, rating).finish();
}
std::optional<std::string> SqlTx::last_map(std::string_view profile_id) {
    auto r = read(kLastMap, profile_id);
    // There are two ways to have no last map, no row at all and a row whose column is NULL; both
    // come back as none.
    if (!r.step()) return std::nullopt;
    return r.maybe_text(0);
}
void SqlTx::set_last_map(std::string_view profile_id, std::string_view map) {
    write(kSetLastMap, profile_id, map).finish();
}

// ---- matches ----------------------------------------------------------------------------------

bool SqlTx::insert_match(const MatchRow& row, std::string_view initial_state,
                         std::span<const std::string> profile_ids) {
    return together(kInsertMatch, [&] {
        // The match row goes first and the seats follow only if it was inserted, so an id already
        // taken returns false and gains no seats. The initial state is bound whole, beside the
        // record, and is what state_at() gives for version 0.
        const auto record = stored_record(row);
        if (!one_changed(write(kInsertMatch, row.id, row.finished, row.version, record.text, row.runtime,
                               initial_state, record.state_place)))
            return false;
        for (const auto& profile_id : profile_ids) write(kInsertSeat, row.id, profile_id).finish();
        return true;
    });
}
// A compare and set in one statement: the caller passes the version it read, say 6, with
// row.version at 7. If another writer got there first no row changes and the answer is false, so
// the caller must read again instead of assuming the write took hold.
bool SqlTx::update_match(const MatchRow& row, std::int64_t expected_version) {
    const auto record = stored_record(row);
    return one_changed(write(match_update(row), row.id, row.finished, row.version, record.text, row.runtime,
                             expected_version, record.state_place));
}
std::optional<MatchRow> SqlTx::match(std::string_view id) { return first(read(kMatch, id), match_from); }
bool SqlTx::holds_match(const MatchRow& row) {
    // The comparison uses the stored form: the record without its state, and the state's place.
    // The state's own text is not sent.
    const auto record = stored_record(row);
    // In a read transaction a plain read answers. Otherwise the same values go to a statement run
    // as a write, and a returned row is the yes.
    if (mode_ == Mode::Read)
        return read(kHoldsMatch, row.id, row.version, row.finished, record.text, row.runtime, record.state_place)
            .step();
    return write(kLockHeldMatch, row.id, row.version, row.finished, record.text, row.runtime, record.state_place)
        .step();
}
// Stricter than update_match(): besides the version it sends the held row's finished flag, record,
// runtime and state place, so a row that differs in any of them can be told apart even at the same
// version.
bool SqlTx::replace_match(const MatchRow& row, const MatchRow& held) {
    const auto record = stored_record(row);
    const auto was = stored_record(held);
    // The first seven values stand in the same order as in update_match(), with held.version as
    // the expected one; the rest of the held row follows. Values are bound by position, so the
    // order must match the statement's placeholders.
    return one_changed(write(row.finished ? kReplaceMatch : kReplaceUnfinishedMatch, row.id, row.finished, row.version,
                             record.text, row.runtime, held.version, record.state_place, held.finished, was.text,
                             held.runtime, was.state_place));
}
std::optional<std::string> SqlTx::initial_state(std::string_view match_id) {
    return first(read(kInitialState, match_id), first_text);
}
bool SqlTx::seated(std::string_view match_id, std::string_view profile_id) {
    return read(kSeated, match_id, profile_id).step();
}
std::vector<std::string> SqlTx::unfinished_matches() { return all(read(kUnfinishedMatches), first_text); }
std::vector<std::string> SqlTx::unfinished_matches_of(std::string_view profile_id) {
    return all(read(kUnfinishedMatchesOf, profile_id), first_text);
}
bool SqlTx::insert_command(std::string_view match_id, const CommandRow& row) {
    return one_changed(write(kInsertCommand, match_id, row.sequence, row.command, row.state));
}
std::vector<CommandRow> SqlTx::commands(std::string_view match_id) {
    return all(read(kCommands, match_id), [](const Rows& r) {
        return CommandRow{r.integer(0), r.text(1), r.text(2)};
    });
}
std::optional<std::string> SqlTx::state_at(std::string_view match_id, std::int64_t version) {
    // No command leads to version 0, so it comes from the state the match was inserted with.
    // Version 3 is the state stored beside command 3.
    if (version == 0) return initial_state(match_id);
    return first(read(kCommandState, match_id, version), first_text);
}
// Sends the same statement and values as update_match(), but has no answer to give: the 1 is the
// number of rows that must change, and a miss is a Failure, not a false.
void SqlTx::store_match(const MatchRow& row, std::int64_t expected_version) {
    const auto record = stored_record(row);
    send(match_update(row), 1, row.id, row.finished, row.version, record.text, row.runtime, expected_version,
         record.state_place);
}
// The counterpart of insert_command() that gives no answer: a sequence already stored is an error
// here, where insert_command() returns false.
void SqlTx::store_command(std::string_view match_id, const CommandRow& row) {
    send(kInsertCommand, 1, match_id, row.sequence, row.command, row.state);
}

// ---- history ----------------------------------------------------------------------------------

bool SqlTx::insert_history(std::string_view profile_id, std::string_view match_id, std::string_view entry) {
    return one_changed(write(kInsertHistory, profile_id, match_id, entry));
}
std::vector<HistoryRow> SqlTx::history(std::string_view profile_id, std::optional<std::int64_t> before,
                                       std::size_t limit) {
    const auto most = row_limit(limit);
    // One reader serves both statements below, so they must select the same three columns in the
    // same order.
    const auto from = [](const Rows& r) { return HistoryRow{r.integer(0), r.text(1), r.text(2)}; };
    if (before) return all(read(kHistoryBefore, profile_id, *before, most), from);
    return all(read(kHistory, profile_id, most), from);
}

// ---- lobbies ----------------------------------------------------------------------------------

bool SqlTx::insert_lobby(const LobbyRow& row) {
    return one_changed(
        write(kInsertLobby, row.id, row.code, row.status, row.host_profile_id, row.version, row.record));
}
bool SqlTx::update_lobby(const LobbyRow& row, std::int64_t expected_version) {
    return together(kUpdateLobby, [&] {
        // A closed lobby no longer claims its code, so the check is passed over for it. Otherwise
        // the code may be held by this lobby itself or by none; if lobby B is live with it, an
        // update of lobby A to that code returns false.
        if (row.status != "closed") {
            if (auto holder = first(read(kLiveCodeHolder, row.code), first_text); holder && *holder != row.id)
                return false;
        }
        // The version guards this write as in update_match(): false can therefore mean a taken
        // code or a lobby that has moved on.
        return one_changed(write(kUpdateLobby, row.id, row.code, row.status, row.host_profile_id, row.version,
                                 row.record, expected_version));
    });
}
std::optional<LobbyRow> SqlTx::lobby(std::string_view id) { return first(read(kLobby, id), lobby_from); }
std::optional<LobbyRow> SqlTx::lobby_by_code(std::string_view code) {
    return first(read(kLobbyByCode, code), lobby_from);
}
bool SqlTx::seat_in_lobby(std::string_view profile_id, std::string_view lobby_id) {
    return one_changed(write(kSeatInLobby, profile_id, lobby_id));
}
void SqlTx::unseat_from_lobby(std::string_view profile_id) { write(kUnseatFromLobby, profile_id).finish(); }
void SqlTx::empty_lobby(std::string_view lobby_id) { write(kEmptyLobby, lobby_id).finish(); }
std::optional<std::string> SqlTx::lobby_of(std::string_view profile_id) {
    return first(read(kLobbyOf, profile_id), first_text);
}

// ---- matchmaking ------------------------------------------------------------------------------

bool SqlTx::insert_search(const SearchRow& row) {
    return one_changed(
        write(kInsertSearch, row.account_id, row.playlist_id, row.seeker, row.since, row.started_at));
}
bool SqlTx::update_search(std::string_view account_id, std::string_view seeker) {
    return one_changed(write(kUpdateSearch, account_id, seeker));
}
bool SqlTx::delete_search(std::string_view account_id) {
    return one_changed(write(kDeleteSearch, account_id));
}
std::optional<SearchRow> SqlTx::search(std::string_view account_id) {
    return first(read(kSearch, account_id), search_from);
}
std::vector<SearchRow> SqlTx::searches(std::string_view playlist_id) {
    return all(read(kSearches, playlist_id), search_from);
}
void SqlTx::put_announcement(std::string_view account_id, const AnnouncementRow& row) {
    write(kPutAnnouncement, account_id, row.match_id, row.sequence, row.ends_at).finish();
}
std::optional<AnnouncementRow> SqlTx::take_announcement(std::string_view account_id, std::int64_t now) {
    auto r = write(kTakeAnnouncement, account_id);
    std::optional<AnnouncementRow> out;
    // The statement is not given `now`, so it takes an expired announcement as well, and this line
    // decides whether to hand it out. With now at 100, one ending at 100 is gone and gives none;
    // one ending at 101 is returned. The row must be read before finish() steps past it.
    if (r.step() && r.integer(2) > now) out = announcement_from(r);
    r.finish();
    return out;
}
std::optional<AnnouncementRow> SqlTx::announcement(std::string_view account_id, std::int64_t now) {
    return first(read(kAnnouncement, account_id, now), announcement_from);
}
void SqlTx::delete_announcements_before(std::int64_t now) { write(kDeleteAnnouncements, now).finish(); }

// ---- several server instances on one database ---------------------------------------------------

std::optional<MatchRow> SqlTx::lock_match(std::string_view id) {
    return first(write(kLockMatch, id), match_from);
}
std::vector<EventRow> SqlTx::events(std::string_view channel, std::int64_t after, std::int64_t upto) {
    return all(read(kEvents, channel, after, upto), [](const Rows& r) {
        // A number in column 2 means the event only points at a command, and its text is built
        // from the stored command and state. Otherwise column 1 holds the event's own text.
        if (const auto command = r.maybe_integer(2)) {
            const auto text = r.maybe_text(3);
            // Column 3 is NULL when the command the event points at was not found; throwing keeps
            // an event with a hole in it from going out.
            if (!text) throw Failure(fmt::format("a live event names command {} that is not stored", *command));
            return EventRow{r.integer(0), command_event_text(*text, r.text(4), *command)};
        }
        EventRow row{r.integer(0), r.text(1)};
        // A place in column 5 means the state was cut out of the text. It may come from either of
        // two columns, 4 first and then 6; when both are NULL put_state() throws.
        if (const auto at = r.maybe_integer(5)) {
            auto state = r.maybe_text(4);
            if (!state) state = r.maybe_text(6);
            put_state(row.text, *at, state, "a live event");
        }
        return row;
    });
}
void SqlTx::delete_events_before(std::int64_t at) { write(kDeleteEvents, at).finish(); }

void SqlTx::schedule_timer(std::string_view name, std::int64_t due_at) {
    send(kScheduleTimer, std::nullopt, name, due_at);
}
// Any count is accepted, so cancelling a timer that is not there is no error.
void SqlTx::cancel_timer(std::string_view name) { send(kCancelTimer, std::nullopt, name); }
std::vector<TimerRow> SqlTx::claim_timers(std::string_view owner, std::int64_t now, std::int64_t lease_until,
                                          std::size_t limit) {
    auto out = all(write(kClaimTimers, owner, now, lease_until, row_limit(limit)), timer_from);
    // RETURNING keeps no order.
    sort_soonest_first(out);
    return out;
}
WokenTimer SqlTx::schedule_and_claim(std::string_view name, std::string_view owner, std::int64_t now,
                                     std::int64_t lease_until) {
    auto r = write(kScheduleAndClaim, name, owner, now, lease_until);
    if (!r.step()) throw Failure(fmt::format("the timer {} was not scheduled", name));
    // Column 3 says who holds the timer: 0 means this call claimed it, 1 that the owner already
    // had it, and any other number that someone else does. The timer itself is in columns 0 to 2
    // of the same row.
    const std::int64_t hold = r.integer(3);
    return {timer_from(r), hold == 0 ? TimerHold::Claimed : hold == 1 ? TimerHold::Owner : TimerHold::Other};
}
std::size_t SqlTx::renew_leases(std::string_view owner, std::int64_t lease_until) {
    auto r = write(kRenewLeases, owner, lease_until);
    r.finish();
    // The count tells the caller how many leases were renewed, which can be fewer than it believes
    // it holds.
    return static_cast<std::size_t>(r.changes());
}
void SqlTx::release_timers(std::string_view owner) { write(kReleaseTimers, owner).finish(); }
std::optional<std::int64_t> SqlTx::next_timer_at() {
    auto r = read(kNextTimerAt);
    if (!r.step()) return std::nullopt;
    // The one row may hold NULL, which means the same as no row: no next timer.
    return r.maybe_integer(0);
}

void SqlTx::put_presence(const PresenceRow& row) {
    write(kPutPresence, row.channel, row.account_id, row.instance, row.held, row.seen_at).finish();
}
void SqlTx::refresh_presence(std::string_view instance, std::int64_t seen_at) {
    write(kRefreshPresence, instance, seen_at).finish();
}
std::vector<PresenceRow> SqlTx::presence(std::string_view channel, std::string_view account_id) {
    return all(read(kPresence, channel, account_id), [](const Rows& r) {
        return PresenceRow{r.text(0), r.text(1), r.text(2), r.boolean(3), r.integer(4)};
    });
}
void SqlTx::delete_presence_before(std::int64_t at) { write(kDeletePresence, at).finish(); }

// ---- the schema -------------------------------------------------------------------------------

namespace {

// The answer of step() is not looked at, so this is only for statements that always give a row,
// such as a count.
std::int64_t single_integer(SchemaSession& session, const Sql& sql) {
    auto r = session.run(sql, {});
    r.step();
    return r.integer(0);
}

}  // namespace

std::expected<void, std::string> check_ours(SchemaSession& session, const std::string& name) {
    // A database with no steps table is refused only if it has other objects: none at all is a new
    // one to set up, twelve belong to something else. Call this before migrate(), which creates
    // the steps table and would make every database pass.
    if (single_integer(session, kHasStepsTable) == 0 && single_integer(session, kObjectCount) != 0)
        return std::unexpected(fmt::format("{} is not a zorv-server database", name));
    return {};
}

std::expected<void, std::string> migrate(SchemaSession& session, std::span<const std::string_view> steps,
                                         const std::string& name) {
    // Each piece of work gets its own transaction. If the work or the commit throws, it is rolled
    // back and the error goes on to the caller, so steps committed earlier stay.
    const auto in_one = [&](auto&& work) {
        session.begin();
        try {
            work();
            session.commit();
        } catch (...) {
            session.roll_back();
            throw;
        }
    };
    std::int64_t last = 0;
    in_one([&] {
        session.run(kStepsTable, {}).finish();
        last = single_integer(session, kLastStep);
    });
    // Checked before any step runs, so a schema with steps this program does not know is left as
    // it is.
    if (last > static_cast<std::int64_t>(steps.size()))
        return std::unexpected(
            fmt::format("{} was made by a newer zorv-server (schema step {}; this one knows steps up to {})",
                        name, last, steps.size()));
    for (int step = 1; step <= static_cast<int>(steps.size()); ++step) {
        in_one([&] {
            // Read again inside each step's own transaction, not taken from `last`, so a step
            // another instance has recorded meanwhile is passed over. With 5 steps and 3 recorded,
            // rounds 1 to 3 return here and 4 and 5 run. The return leaves only the lambda; the
            // transaction still commits.
            if (single_integer(session, kLastStep) >= step) return;
            // Steps are numbered from 1 by their position in the list, so new ones may only be
            // added at the end. Inserting or removing one would renumber those that databases have
            // already recorded.
            session.exec(steps[static_cast<std::size_t>(step - 1)],
                         fmt::format("apply schema step {}", step));
            const Value values[] = {std::int64_t{step}};
            // Recorded in the transaction that applied the step, so a failure leaves neither and
            // the next start tries the step again.
            session.run(kRecordStep, values).finish();
        });
    }
    return {};
}

// ---- background writes ------------------------------------------------------------------------

namespace {
// One flag per thread: a scope on one thread does not change how others write.
thread_local bool background_writes = false;
}

// Remembers the earlier value, so scopes can nest and the inner one's end does not switch the
// outer one off. It must end on the thread that made it, since the flag belongs to that thread.
BackgroundWrites::BackgroundWrites() : was_(background_writes) { background_writes = true; }
BackgroundWrites::~BackgroundWrites() { background_writes = was_; }
bool writes_in_background() { return background_writes; }

namespace {
thread_local bool deferring_syncs = false;
}

DeferredSyncs::DeferredSyncs(Store& store) : store_(&store), was_(deferring_syncs) { deferring_syncs = true; }
DeferredSyncs::~DeferredSyncs() {
    try {
        // Does nothing if done() or leave() already ran. The catch is needed because an exception
        // leaving a destructor would end the program.
        done();
    } catch (const std::exception&) {
        // A failed sync fails every commit after it: the next one says so.
    }
    // Restored only here, so the flag stays set for the rest of the scope even after done() or
    // leave().
    deferring_syncs = was_;
}
void DeferredSyncs::done() {
    if (store_ == nullptr) return;
    // The pointer is cleared before the sync, so a sync that throws is not run a second time by
    // the destructor. A caller that must know whether the sync worked calls done() itself, as the
    // destructor swallows the error.
    Store* store = std::exchange(store_, nullptr);
    store->sync_deferred();
}
void DeferredSyncs::leave() {
    if (store_ == nullptr) return;
    // Uses up the one sync like done(), but leaves it to the store for later; the destructor then
    // finds no store and does not sync.
    std::exchange(store_, nullptr)->sync_deferred_later();
}
bool syncs_deferred() { return deferring_syncs; }

}  // namespace zorv_server::store
