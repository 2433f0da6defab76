// Sign-in replies: the token type's two forms and its messages, the account's optional keys,
// the error body's fallback, and tokens that never print.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include <fmt/format.h>

#include "account_records/auth.hpp"

namespace auth_api {
namespace {

// An account with its three optional keys left out. It is 49 bytes long and the error columns
// expected below count on that, so changing a value here shifts them.
const std::string kAccount = R"({"createdAt":"2026-01-02T03:04:05Z","id":"acc-1"})";

// token_type is pasted in as raw JSON, quotes included, so a case can pass a string, an object or
// malformed text. It goes last so that everything before it has a fixed length of 187 bytes; an
// error column then shows directly how far into the value reading got.
std::string session_with(const std::string& token_type) {
    return R"({"accessToken":"access-abc","account":)" + kAccount +
           R"(,"expiresIn":900,"refreshExpiresAt":"2026-02-01T00:00:00Z","refreshToken":"refresh-xyz","tokenType":)" +
           token_type + "}";
}

// The plain case that the others vary: a complete reply in object form, with each value landing in
// its own member. Tokens are compared through reveal(), because streaming a Secret gives only its
// placeholder.
TEST(AuthenticatedSession, ReadsTheTokensAndTheAccount) {
    const auto session = read_authenticated_session_json(session_with(R"("Bearer")"));
    ASSERT_TRUE(session.has_value()) << session.error();
    EXPECT_EQ(session->accessToken.reveal(), "access-abc");
    EXPECT_EQ(session->refreshToken.reveal(), "refresh-xyz");
    EXPECT_EQ(session->expiresIn, 900);
    EXPECT_EQ(session->account.id, "acc-1");
    EXPECT_EQ(session->tokenType, AuthenticatedSessionTokenType::Bearer);
}

// value is raw JSON for session_with, and error is compared in full, position included.
struct TokenCase {
    const char* value;
    const char* error;  // empty: reads
};

// Each form at the place where the session's text stops; the value starts at byte 187.
const TokenCase kTokenTypes[] = {
    {R"("Bearer")", ""},
    {R"({"Bearer":null})", ""},
    {R"( { "Bearer" : null } )", ""},
    {R"("bearer")", "unknown variant, expected `Bearer` at line 1 column 195"},
    {R"("Bearer ")", "unknown variant, expected `Bearer` at line 1 column 196"},
    {R"({"Basic":null})", "unknown variant, expected `Bearer` at line 1 column 195"},
    {R"({"Bearer":1})", "invalid type: integer, expected unit at line 1 column 198"},
    {R"({"Bearer":{}})", "invalid type: map, expected unit at line 1 column 197"},
    {R"({"Bearer":null,"x":null})", "expected value at line 1 column 202"},
    {R"({})", "expected value at line 1 column 189"},
    {R"({1:null})", "key must be a string at line 1 column 189"},
    {"null", "expected value at line 1 column 188"},
    {"1", "expected value at line 1 column 188"},
    {"true", "expected value at line 1 column 188"},
    {R"(["Bearer"])", "expected value at line 1 column 188"},
};

// Two forms are accepted: the bare string, and an object whose single key Bearer holds null. The
// columns follow from the 187 bytes before the value. "bearer" takes 8 bytes with its quotes, so
// its error stands at 187 + 8 = 195. {"Bearer":{}} stops at 197, after the colon, because the
// inner map is refused before its brace is consumed.
TEST(AuthenticatedSession, TokenTypeFormsAndMessages) {
    for (const auto& c : kTokenTypes) {
        const auto session = read_authenticated_session_json(session_with(c.value));
        if (*c.error == '\0') {
            // The streamed message is evaluated only when the check fails, so error() is not
            // called on a result that holds a session.
            EXPECT_TRUE(session.has_value()) << c.value << ": " << session.error();
        } else {
            // This has to be the fatal form, since the next line calls error(), which is valid
            // only when there is no session.
            ASSERT_FALSE(session.has_value()) << c.value;
            EXPECT_EQ(session.error(), c.error) << c.value;
        }
    }
}

// Input that ends inside the token type object is reported as an early end, not as a bad variant.
TEST(AuthenticatedSession, TokenTypeObjectCutShort) {
    const auto text = session_with("{\"Bearer\":null");
    // Drops the brace that session_with adds, so the text ends right after null. The value is then
    // 14 bytes long, and 187 + 14 = 201 is the column of the last byte present.
    const auto session = read_authenticated_session_json(text.substr(0, text.size() - 1));
    ASSERT_FALSE(session.has_value());
    EXPECT_EQ(session.error(), "EOF while parsing an object at line 1 column 201");
}

// Here text is a whole document rather than one value. RefusedWhole treats error_start as the
// beginning of the message, while NoMessageQuotesAValue expects it to be the complete message.
struct RefusedCase {
    const char* name;
    std::string text;
    const char* error_start;
};

// One bad field fails the whole reply, and no partly filled session comes back. 2147483648 is one
// more than an int32 can hold, 1.5 is refused rather than rounded, and an array must have exactly
// as many elements as the record has keys.
TEST(AuthenticatedSession, RefusedWhole) {
    const RefusedCase cases[] = {
        {"account without id",
         R"({"accessToken":"a","account":{"createdAt":"c"},"expiresIn":1,"refreshExpiresAt":"r","refreshToken":"t","tokenType":"Bearer"})",
         "missing field `id`"},
        {"expiresIn past i32",
         R"({"accessToken":"a","account":)" + kAccount +
             R"(,"expiresIn":2147483648,"refreshExpiresAt":"r","refreshToken":"t","tokenType":"Bearer"})",
         "invalid value: integer, expected i32"},
        {"expiresIn with a fraction",
         R"({"accessToken":"a","account":)" + kAccount +
             R"(,"expiresIn":1.5,"refreshExpiresAt":"r","refreshToken":"t","tokenType":"Bearer"})",
         "invalid type: floating point, expected i32"},
        {"five-element array", R"(["a",)" + kAccount + R"(,1,"r","t"])",
         "invalid length 5, expected struct AuthenticatedSession with 6 elements"},
        {"no tokenType",
         R"({"accessToken":"a","account":)" + kAccount + R"(,"expiresIn":1,"refreshExpiresAt":"r","refreshToken":"t"})",
         "missing field `tokenType`"},
    };
    for (const auto& c : cases) {
        const auto session = read_authenticated_session_json(c.text);
        ASSERT_FALSE(session.has_value()) << c.name;
        // Comparing only the start leaves out the line and column, so these texts may change
        // length without touching the expected messages.
        EXPECT_TRUE(session.error().starts_with(c.error_start)) << c.name << ": " << session.error();
    }
}

// A record may also come as an array, which fills the members in key order. The nested account
// does the same, with null standing for each optional key that is not set, and the token type
// keeps its object form inside the array. 2147483647 is the largest expiresIn that fits.
TEST(AuthenticatedSession, ArrayFormAndLimits) {
    const auto session = read_authenticated_session_json(
        R"(["a",["c",null,null,null,"id"],2147483647,"r","t",{"Bearer":null}])");
    ASSERT_TRUE(session.has_value()) << session.error();
    EXPECT_EQ(session->expiresIn, 2147483647);
    EXPECT_EQ(session->account.id, "id");
    EXPECT_EQ(session->refreshToken.reveal(), "t");
}

// Replies whose faults would quote a token that stands in the wrong place.
TEST(AuthenticatedSession, NoMessageQuotesAValue) {
    // With its quotes the token is 10 bytes long, which fixes the columns below: after the 5 bytes
    // of ["a", it ends at column 15, where an account was expected.
    const std::string token = "\"tok-3f9a\"";
    // A valid rest of the reply, so the misplaced value is the only fault in the text.
    const std::string tail = R"(,"refreshExpiresAt":"r","refreshToken":"t","tokenType":"Bearer"})";
    const RefusedCase cases[] = {
        {"a bare string", token, "invalid type: string, expected struct AuthenticatedSession at line 1 column 10"},
        {"array shifted right", R"(["a",)" + token + "," + kAccount + R"(,1,"r","t"])",
         "invalid type: string, expected struct Account at line 1 column 15"},
        {"array shifted into expiresIn", R"(["a",)" + kAccount + "," + token + R"(,1,"r","t"])",
         "invalid type: string, expected i32 at line 1 column 65"},
        {"array shifted into tokenType", R"(["a",)" + kAccount + R"(,1,"r","t",)" + token + "]",
         "unknown variant, expected `Bearer` at line 1 column 75"},
        {"token type", session_with(token), "unknown variant, expected `Bearer` at line 1 column 197"},
        {"token type object", session_with("{" + token + ":null}"),
         "unknown variant, expected `Bearer` at line 1 column 198"},
        {"expiresIn", R"({"accessToken":"a","account":)" + kAccount + R"(,"expiresIn":)" + token + tail,
         "invalid type: string, expected i32 at line 1 column 101"},
        {"account", R"({"accessToken":"a","account":)" + token + R"(,"expiresIn":1)" + tail,
         "invalid type: string, expected struct Account at line 1 column 39"},
        {"inside the account", R"({"accessToken":"a","account":{"createdAt":"c","emailVerified":)" + token +
                                   R"(,"id":"i"},"expiresIn":1)" + tail,
         "invalid type: string, expected a boolean at line 1 column 72"},
        {"a number for a boolean", R"({"accessToken":"a","account":{"createdAt":"c","emailVerified":39017,"id":"i"},"expiresIn":1)" + tail,
         "invalid type: integer, expected a boolean at line 1 column 67"},
    };
    for (const auto& c : cases) {
        const auto session = read_authenticated_session_json(c.text);
        ASSERT_FALSE(session.has_value()) << c.name;
        EXPECT_EQ(session.error(), c.error_start) << c.name;
        // The exact comparison already rules the value out. These two searches state the rule
        // separately, so they still catch a leak if someone updates an expected message to match
        // new output.
        EXPECT_EQ(session.error().find("3f9a"), std::string::npos) << c.name;
        EXPECT_EQ(session.error().find("39017"), std::string::npos) << c.name;
    }
    // Other records keep quoting what they met.
    EXPECT_EQ(read_account_json(R"({"createdAt":"c","emailVerified":"yes","id":"i"})").error(),
              "invalid type: string \"yes\", expected a boolean at line 1 column 38");
}

// A missing key and a null one give the same empty member. The unknown key plan holds a nested
// object and list, which must be skipped as a whole for the rest of the account to read.
TEST(Account, OptionalKeysAbsentOrNullAndUnknownKeysSkipped) {
    const auto absent = read_account_json(kAccount);
    const auto null = read_account_json(
        R"({"createdAt":"2026-01-02T03:04:05Z","displayName":null,"email":null,"emailVerified":null,"id":"acc-1","plan":{"tier":[1]}})");
    ASSERT_TRUE(absent.has_value()) << absent.error();
    ASSERT_TRUE(null.has_value()) << null.error();
    // This tests presence, not value: an emailVerified of false would count as set and fail here.
    EXPECT_FALSE(absent->displayName || absent->email || absent->emailVerified);
    EXPECT_EQ(*absent, *null);

    // The array form puts the optional keys at their places in key order: createdAt, displayName,
    // email, emailVerified, id.
    const auto full = read_account_json(R"(["c","Ann","ann@example.com",true,"acc-2"])");
    ASSERT_TRUE(full.has_value()) << full.error();
    EXPECT_EQ(full->displayName, "Ann");
    EXPECT_EQ(full->emailVerified, true);
}

// A caller gets a usable Error whatever the body holds. If the body does not read as an error
// record, from_reply builds one from the status number instead.
TEST(Error, ReadsOrFallsBackToTheStatus) {
    struct Case {
        const char* body;
        int status;
        Error expected;
    };
    // A half-readable body is not mixed with the fallback: {"code":"bad_request"} lacks message,
    // so its code is dropped and internal_error takes its place. HTML from a gateway and an empty
    // body end the same way.
    const Case cases[] = {
        {R"({"code":"already_in_lobby","message":"You already sit in a lobby."})", 409,
         {"already_in_lobby", "You already sit in a lobby."}},
        {R"(["not_found","No such match."])", 404, {"not_found", "No such match."}},
        {R"({"code":"bad_request"})", 400, {"internal_error", "The server answered 400."}},
        {"<html>Bad gateway</html>", 502, {"internal_error", "The server answered 502."}},
        {"", 500, {"internal_error", "The server answered 500."}},
    };
    for (const auto& c : cases) EXPECT_EQ(Error::from_reply(c.status, c.body), c.expected) << c.body;

    const auto missing = read_error_json(R"({"code":"bad_request"})");
    ASSERT_FALSE(missing.has_value());
    // Column 22 is the closing brace, the point where it becomes certain that message will not
    // come.
    EXPECT_EQ(missing.error(), "missing field `message` at line 1 column 22");
}

// Both ways of printing, streams and fmt, must give the placeholder, and an empty Secret must be
// distinguishable from a filled one.
TEST(Secret, PrintsOnlyThatAValueIsPresent) {
    const auto session = read_authenticated_session_json(session_with(R"("Bearer")"));
    ASSERT_TRUE(session.has_value());
    std::ostringstream stream;
    stream << session->accessToken << ' ' << session->refreshToken << ' ' << Secret{};
    // The width applies to the placeholder as to ordinary text: <empty> has 7 characters, so 12
    // columns add 5 spaces in front, besides the one between the fields.
    const std::string formatted = fmt::format("{} {} {:>12}", session->accessToken, session->refreshToken, Secret{});
    EXPECT_EQ(stream.str(), "<redacted> <redacted> <empty>");
    EXPECT_EQ(formatted, "<redacted> <redacted>      <empty>");
    for (const auto& shown : {stream.str(), formatted}) {
        EXPECT_EQ(shown.find("access-abc"), std::string::npos);
        EXPECT_EQ(shown.find("refresh-xyz"), std::string::npos);
    }
}

TEST(Secret, ReadErrorsNeverQuoteTheToken) {
    // The token is well formed; the fault lies after it, and the message names only the fault.
    const auto bad = read_authenticated_session_json(session_with(R"("bearer")"));
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().find("access-abc"), std::string::npos);
    EXPECT_EQ(bad.error().find("refresh-xyz"), std::string::npos);

    // The text ends inside the token's own string, so the reader fails while it is still holding
    // part of the token.
    const auto broken = read_authenticated_session_json(R"({"accessToken":"secret-value)");
    ASSERT_FALSE(broken.has_value());
    EXPECT_EQ(broken.error().find("secret-value"), std::string::npos) << broken.error();
}

// The bodies are compared byte for byte, so key order, missing white space and escapes all count.
TEST(RequestBodies, CredentialsAndRefreshAreCompactAndEscaped) {
    struct Case { std::string written, expected; };
    // The password holds a quote and a backslash, and the refresh token a newline; each must come
    // out as a two-character escape. The email keeps its spaces and capitals, because writing does
    // not normalise it, and an empty password is still written as a key.
    const Case cases[] = {
        {EmailCredentials{"ann@example.com", Secret("pa\"ss\\1")}.json(),
         R"({"email":"ann@example.com","password":"pa\"ss\\1"})"},
        {EmailCredentials{" Ann@Example.com ", Secret("")}.json(), R"({"email":" Ann@Example.com ","password":""})"},
        {RefreshTokenRequest{Secret("ref-1\n")}.json(), R"({"refreshToken":"ref-1\n"})"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.written, c.expected);
}

// The server's side: what it writes reads back as the same record, and what the client writes
// reads back on the server.
TEST(ServerSide, RepliesReadBackWhole) {
    // The initialisers go by member order, so reordering members in the header changes what this
    // builds. The access token contains a quote to exercise escaping, displayName is left unset,
    // and emailVerified is false, which must survive as a set value.
    const AuthenticatedSession session{Secret("acc\"ess"), Account{"2026-01-02T03:04:05Z", {}, "ann@example.com", false, "acc-1"},
                                       900, "2026-02-01T00:00:00Z", Secret("ref-1"), AuthenticatedSessionTokenType::Bearer};
    std::string written;
    session.serialize(written);
    // This works as a test for compact output only while no value in the session contains a space.
    EXPECT_EQ(written.find(' '), std::string::npos) << "compact";
    EXPECT_NE(written.find(R"("tokenType":"Bearer")"), std::string::npos) << written;
    const auto back = read_authenticated_session_json(written);
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(*back, session);

    const Error error{"email_taken", "That email already has an account."};
    EXPECT_EQ(error.json(), R"({"code":"email_taken","message":"That email already has an account."})");
    // Comparing the result directly with a record passes only if reading succeeded and the records
    // are equal.
    EXPECT_EQ(read_error_json(error.json()), error);
}

// Request bodies get the same two checks as replies: they survive a round trip, and a refused one
// does not repeat the credentials in its message.
TEST(ServerSide, BodiesReadBackAndTheirFaultsQuoteNothing) {
    const EmailCredentials credentials{" Ann@Example.com ", Secret("pa\"ss\\1")};
    const auto read = read_email_credentials_json(credentials.json());
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(read->email, credentials.email);
    EXPECT_EQ(read->password, credentials.password);
    const auto refresh = read_refresh_token_request_json(RefreshTokenRequest{Secret("ref-1")}.json());
    ASSERT_TRUE(refresh.has_value()) << refresh.error();
    EXPECT_EQ(refresh->refreshToken.reveal(), "ref-1");

    // Four ways to fail around a password: it is missing, it is a number, it reads but text
    // follows the object, or it reads and then the same word turns up inside an email of the wrong
    // kind.
    const std::string refused[] = {
        R"({"email":"a@b.c"})",
        R"({"email":"a@b.c","password":12345678})",
        R"({"email":"a@b.c","password":"hunter22secret"} trailing)",
        R"({"password":"hunter22secret","email":["hunter22secret"]})",
    };
    for (const auto& text : refused) {
        const auto body = read_email_credentials_json(text);
        ASSERT_FALSE(body.has_value()) << text;
        EXPECT_EQ(body.error().find("hunter22secret"), std::string::npos) << body.error();
        EXPECT_EQ(body.error().find("12345678"), std::string::npos) << body.error();
    }
    // The token sits inside a list, so the fault is the kind of the value and the message has no
    // need of its text.
    const auto token = read_refresh_token_request_json(R"({"refreshToken":["tok-secret"]})");
    ASSERT_FALSE(token.has_value());
    EXPECT_EQ(token.error().find("tok-secret"), std::string::npos) << token.error();
}

}  // namespace
}  // namespace auth_api
