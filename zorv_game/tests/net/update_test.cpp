// The verified update launcher: only a script whose signature verifies under the build's key
// reaches the launcher, byte for byte; and the shell's arguments never splice the path.

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <optional>
#include <string>

#include "net_fixture.hpp"
#include "platform/installer.hpp"
#include "zorv_game/net/install.hpp"
#include "zorv_game/testing/fixtures.hpp"
#include "zorv_game/testing/signing.hpp"

namespace zorv_game::net::client::test {
namespace {

using namespace std::string_literals;

// Runs the update launcher against a loopback server that offers a version, a script and its
// signature, with a recorder in place of the real launcher so that nothing is executed. Each test
// starts from a correctly signed update, changes the served bytes, the key or the launcher, and
// checks both the result and what was recorded. The last part decodes the shell arguments back to
// text to check how the script's path is quoted and encoded.
constexpr const char* kScript = "/downloads/zorv/install.ps1";
constexpr const char* kSignature = "/downloads/zorv/install.ps1.sig";

struct UpdateTest : ::testing::Test {
    TempFolder folder;
    LoopbackServer server;
    testing::SigningKey key = testing::make_signing_key();
    // The s suffix keeps the length, so the zero byte does not end the text. Together with the
    // CRLF and the 0xff byte it would reveal a step that treats the script as a C string or
    // converts its text.
    std::string script = "Write-Host 'installing'\r\n# \xc3\xa9\x00\xff end"s;
    std::vector<std::string> launched;

    void SetUp() override { serve(script, key.sign(script)); }

    // Body and signature are passed separately so that a test can serve a pair that does not
    // match.
    void serve(std::string body, std::string signature) {
        server.serve_update(testing::fixtures::latest("1.4.2"), std::move(body), std::move(signature));
    }

    install::UpdateSettings settings(std::chrono::milliseconds timeout = std::chrono::milliseconds(2000)) {
        install::UpdateSettings s;
        s.client = settings_for(server.base_url(), folder.path, timeout);
        s.public_key_pem = key.public_pem;
        // Copies the bytes into the fixture, as the view need not outlive the call. It captures
        // this, so the settings must not outlive the test.
        s.launcher = [this](std::string_view bytes) {
            launched.emplace_back(bytes);
            return true;
        };
        return s;
    }
};

TEST_F(UpdateTest, AVerifiedScriptReachesTheLauncherExactly) {
    EXPECT_TRUE(install::start_update(server.base_url(), settings()));
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], script);
    auto refusing = settings();
    refusing.launcher = [](std::string_view) { return false; };
    // The script still verifies here, so the false comes from the launcher and is passed on.
    EXPECT_FALSE(install::start_update(server.base_url(), refusing));
    for (const auto& seen : server.requests()) EXPECT_FALSE(seen.header("authorization").has_value()) << seen.target;
}

TEST_F(UpdateTest, TheDownloadCarriesNoTokenWhileSignedIn) {
    server.enable_auth({"ann@example.com", kPassword});
    Client client(settings_for(server.base_url(), folder.path));
    ASSERT_TRUE(client.login("ann@example.com", auth_api::Secret(kPassword)));
    EXPECT_TRUE(install::start_update(client.base_url(), settings()));
    // Proves the download took place; without it the loop below could pass with nothing to look
    // at.
    EXPECT_EQ(server.count("GET", kScript), 1);
    for (const auto& seen : server.requests())
        if (seen.target.starts_with("/downloads/")) {
            EXPECT_FALSE(seen.header("authorization").has_value());
        }
}

TEST_F(UpdateTest, EveryFailureKeepsTheLauncherUncalled) {
    std::string changed = script;
    // 'W' becomes 'w', so the length stays the same and only the signature can tell the scripts
    // apart.
    changed[0] = 'w';
    const std::string huge(10'485'761, 'x');
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::chrono::milliseconds timeout{2000};
        bool no_key = false;
    };
    // The signature has 64 bytes, so the 63-byte and 65-byte rows sit one to either side. Each
    // lambda runs only when the loop reaches its row.
    const Case cases[] = {
        {"signature missing", [&] { server.always("GET", kSignature, Reply::error(404, "not_found", "No.")); }},
        {"signature over other bytes", [&] { serve(script, key.sign("other")); }},
        {"script changed by one byte", [&] { serve(changed, key.sign(script)); }},
        {"63-byte signature", [&] { serve(script, key.sign(script).substr(0, 63)); }},
        {"65-byte signature", [&] { serve(script, key.sign(script) + "x"); }},
        {"script over 10 MiB", [&] { server.always("GET", kScript, Reply::oversize()); }},
        {"script answered 500", [&] { server.always("GET", kScript, Reply::text(500, "down")); }},
        {"script blank", [&] { server.always("GET", kScript, Reply::blank(200)); }},
        {"script stalled", [&] { server.always("GET", kScript, Reply::stall()); }, std::chrono::milliseconds(300)},
        {"302 to a signed script",
         [&] {
             // The redirect's target holds the genuine script and the signature matches it, so the
             // update can fail only because the redirect is not followed.
             server.always("GET", "/elsewhere/install.ps1", Reply::json(script));
             server.always("GET", kScript, Reply::redirect(server.base_url() + "/elsewhere/install.ps1"));
         }},
        {"no key configured", [] {}, std::chrono::milliseconds(2000), true},
        {"key of another signer", [&] { serve(script, testing::make_signing_key().sign(script)); }},
    };
    for (const auto& c : cases) {
        // Puts the good script and signature back first, since a reply overridden by one case
        // would otherwise still be served in the next.
        serve(script, key.sign(script));
        c.arrange();
        auto s = settings(c.timeout);
        if (c.no_key) s.public_key_pem.clear();
        EXPECT_FALSE(install::start_update(server.base_url(), s)) << c.name;
        // The list is never cleared between cases, so the first launch makes this check fail for
        // that case and for those after it.
        EXPECT_TRUE(launched.empty()) << c.name;
        server.release();
    }
}

TEST_F(UpdateTest, HereTheRealLauncherCannotStartUpdates) {
    auto s = settings();
    // Script, signature and key are all good, so the refusal comes from the platform's launcher
    // itself.
    s.launcher = [](std::string_view bytes) { return platform::launch_installer(bytes, install::installer_arguments); };
    EXPECT_FALSE(install::start_update(server.base_url(), s));
    // The build's own set-up has no key here, so it fails closed before any launch.
    EXPECT_FALSE(install::start_update(server.base_url()));
}

// None for text that is not padded base64.
std::optional<std::string> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    // Four characters decode to three bytes at most.
    std::string out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    // The block counts the padding's bytes too.
    const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
    out.resize(static_cast<std::size_t>(n) - padding);
    return out;
}

TEST(InstallerArguments, FixedFlagsAndTheEncodedCommand) {
    // The apostrophe in the user name is the point of this path: it would end a single-quoted
    // shell string early.
    const std::string path = "C:\\Users\\O'Neil\\AppData\\Local\\Temp\\zorv-install-0123456789abcdef.ps1";
    const auto arguments = install::installer_arguments(path);
    ASSERT_EQ(arguments.size(), 6u);
    // The path appears in none of the plain arguments, only inside the encoded last one.
    EXPECT_EQ(std::vector<std::string>(arguments.begin(), arguments.end() - 1),
              (std::vector<std::string>{"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-EncodedCommand"}));
    const auto decoded = base64_decode(arguments.back());
    ASSERT_TRUE(decoded) << arguments.back();
    const std::string& utf16 = *decoded;
    ASSERT_EQ(utf16.size() % 2, 0u);
    std::string text;
    // UTF-16 with the low byte first, so for this ASCII command each second byte is zero and the
    // first is the character.
    for (std::size_t i = 0; i < utf16.size(); i += 2) {
        EXPECT_EQ(utf16[i + 1], '\0');
        text += utf16[i];
    }
    // Inside PowerShell's single quotes a doubled apostrophe stands for one, so the path stays a
    // single literal.
    EXPECT_EQ(text, "Start-Sleep -Seconds 1; & 'C:\\Users\\O''Neil\\AppData\\Local\\Temp\\zorv-install-0123456789abcdef.ps1'");
    // Padding of each length (58, 60 and 62 bytes), and text beyond ASCII as UTF-16.
    for (const std::string tail : {"a", "ab", "abc"}) {
        const auto bytes = base64_decode(install::installer_arguments(tail).back());
        ASSERT_TRUE(bytes) << tail;
        // The fixed text is 28 characters, 27 before the path and the closing quote after it. With
        // "a" that makes 2 * 29 = 58 bytes.
        EXPECT_EQ(bytes->size(), 2 * (28 + tail.size())) << tail;
        // The path starts after 27 characters of two bytes each, at byte 54.
        EXPECT_EQ(bytes->substr(54, 2), (std::string{tail[0], '\0'})) << tail;
    }
    // The two UTF-8 bytes of U+00E9 become one UTF-16 unit, e9 00, rather than being widened one
    // by one.
    EXPECT_EQ(base64_decode(install::installer_arguments("\xc3\xa9").back()).value_or("").substr(54, 2), "\xe9\x00"s);
}

}  // namespace
}  // namespace zorv_game::net::client::test
