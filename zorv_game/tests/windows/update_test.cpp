// The update launch on Windows: only a script whose signature verifies reaches the real
// launcher, which then writes exactly those bytes and starts the shell; a refused one leaves
// nothing in the temporary folder. The downloads come from a loopback server of fixed replies.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.hpp"
#include "platform/installer.hpp"
#include "platform/special_files.hpp"
#include "zorv_game/net/install.hpp"
#include "zorv_game/testing/signing.hpp"

namespace zorv_game::net::install {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Keys of the reply table, which must equal the request target byte for byte; a launch asking for
// another path gets the 404 and is refused.
constexpr const char* kScript = "/downloads/zorv/install.ps1";
constexpr const char* kSignature = "/downloads/zorv/install.ps1.sig";

struct Reply {
    int status = 200;
    std::string body;
};

// Answers each request on 127.0.0.1 from a table by target (404 for any other), one request per
// link. Stops when destroyed, or by itself after a minute.
class FixedServer {
public:
    // The table is complete before the thread starts and is not changed afterwards, so the thread
    // reads it without a lock.
    explicit FixedServer(std::map<std::string, Reply> replies) : replies_(std::move(replies)) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof address;
        // The address still has port 0, so the system picks a free one and getsockname reads it
        // back. If a call fails, port_ stays 0 and no thread starts, which the destructor allows
        // for with joinable().
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener_, 8) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // The thread is joined before the listener closes, because serve() still uses that socket in
    // select and accept.
    ~FixedServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        closesocket(listener_);
        WSACleanup();
    }
    FixedServer(const FixedServer&) = delete;
    FixedServer& operator=(const FixedServer&) = delete;

    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    void serve() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!stop_ && std::chrono::steady_clock::now() < until) {
            fd_set ready;
            FD_ZERO(&ready);
            FD_SET(listener_, &ready);
            // Waiting at most 50 ms at a time lets an idle loop notice stop_ soon. The set is
            // rebuilt on each pass because select overwrites it.
            timeval wait{0, 50'000};
            if (select(0, &ready, nullptr, nullptr, &wait) != 1) continue;
            const SOCKET link = accept(listener_, nullptr, nullptr);
            if (link == INVALID_SOCKET) continue;
            answer(link);
            closesocket(link);
        }
    }

    // Runs on the serving thread, so a client that connects and stays silent would hold up the
    // destructor's join; the receive timeout ends such a wait after 2 seconds without a reply.
    void answer(SOCKET link) {
        const DWORD limit = 2000;
        setsockopt(link, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
        std::string head;
        char buffer[4096];
        // Reads until the blank line that ends the headers, which may arrive in several pieces. A
        // request body is not waited for, and the size cap ends a header that never finishes.
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            const int n = recv(link, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            head.append(buffer, static_cast<std::size_t>(n));
        }
        // The target lies between the first two spaces: in "GET /a HTTP/1.1" start is 4 and end is
        // 6, which gives "/a".
        const std::size_t start = head.find(' ') + 1, end = head.find(' ', start);
        const auto found = replies_.find(head.substr(start, end - start));
        const Reply reply = found != replies_.end() ? found->second : Reply{404, "{\"error\":\"not_found\"}"};
        const std::string text = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\nContent-Length: " +
                                 std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
        // send may take only part of the text, so the loop goes on from the first unsent byte.
        for (std::size_t sent = 0; sent < text.size();) {
            const int n = send(link, text.data() + sent, static_cast<int>(text.size() - sent), 0);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }

    std::map<std::string, Reply> replies_;
    SOCKET listener_ = INVALID_SOCKET;
    unsigned short port_ = 0;
    // The one member written while the thread runs, hence atomic.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The temporary folder the launcher writes to, for the test's lifetime.
struct TemporaryFolder {
    platform::testing::TempFolder folder;
    TemporaryFolder() {
        // Windows looks at TMP before TEMP when it picks the temporary folder, so both are
        // redirected.
        SetEnvironmentVariableW(L"TMP", folder.path.c_str());
        SetEnvironmentVariableW(L"TEMP", folder.path.c_str());
    }
    // An empty kept value means the variable was not set, and a null pointer removes it again.
    // This body runs before `folder` is destroyed, so the environment is restored first.
    ~TemporaryFolder() {
        SetEnvironmentVariableW(L"TMP", kept_tmp.empty() ? nullptr : kept_tmp.c_str());
        SetEnvironmentVariableW(L"TEMP", kept_temp.empty() ? nullptr : kept_temp.c_str());
    }
    // Initialised before the constructor's body runs, so these hold the values from before the
    // redirection although they are declared below it.
    std::wstring kept_tmp = variable(L"TMP"), kept_temp = variable(L"TEMP");

    // The buffer has room for the longest value Windows allows. The call returns the length
    // without the terminator, or 0 for an unset variable, which gives an empty string.
    static std::wstring variable(const wchar_t* name) {
        std::wstring value(32768, L'\0');
        value.resize(GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size())));
        return value;
    }
    std::vector<fs::path> files() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder.path)) found.push_back(entry.path());
        return found;
    }
};

// The shell is told to do nothing: these tests check what reaches it, never run the script.
std::vector<std::string> inert_arguments(const std::string&) { return {"-NoProfile", "-NonInteractive", "-Command", "exit 0"}; }

struct Fixture {
    testing::SigningKey key = testing::make_signing_key();
    // The CRLF, the non-ASCII bytes and the zero byte would expose a newline or text conversion on
    // the way to disk. The s suffix keeps the zero byte and what follows; a plain literal would
    // end there.
    std::string script = "Write-Host 'installing'\r\n# \xc3\xa9\x00\xff end"s;
    platform::testing::TempFolder data;

    UpdateSettings settings(const std::string& base_url, std::function<bool(std::string_view)> launcher) const {
        UpdateSettings s;
        s.client.base_url = base_url;
        s.client.data_dir = data.path / "ZORV";
        s.client.timeout = std::chrono::milliseconds(5000);
        s.public_key_pem = key.public_pem;
        s.launcher = std::move(launcher);
        return s;
    }
};

TEST(UpdateLaunch, AVerifiedScriptIsWrittenExactlyAndTheShellStarts) {
    const Fixture f;
    const FixedServer server({{kScript, {200, f.script}}, {kSignature, {200, f.key.sign(f.script)}}});
    // Must exist before start_update, since the launcher finds its folder through the environment.
    const TemporaryFolder temp;
    const auto s = f.settings(server.base_url(), [](std::string_view bytes) {
        return platform::launch_installer(bytes, inert_arguments);
    });
    EXPECT_TRUE(start_update(server.base_url(), s));
    const auto written = temp.files();
    // Stops the test here when nothing was written, as written[0] below needs an element.
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(platform::read_file(written[0], 1024), f.script);
}

TEST(UpdateLaunch, ARefusedScriptNeverReachesTheLauncher) {
    const Fixture f;
    std::string changed = f.script;
    // Turns "Write-Host" into "write-Host": the same length and the same command to PowerShell, so
    // only a check of the exact bytes can tell them apart.
    changed[0] = 'w';
    struct Case {
        const char* name;
        std::map<std::string, Reply> replies;
        bool no_key = false;
    };
    // Each case departs from the accepted pair in one respect. A missing signature is a target
    // left out of the table, and the last case serves a valid pair but clears the key.
    const Case cases[] = {
        {"signature over other bytes", {{kScript, {200, f.script}}, {kSignature, {200, f.key.sign("other")}}}},
        {"script changed by one byte", {{kScript, {200, changed}}, {kSignature, {200, f.key.sign(f.script)}}}},
        {"63-byte signature", {{kScript, {200, f.script}}, {kSignature, {200, f.key.sign(f.script).substr(0, 63)}}}},
        {"key of another signer",
         {{kScript, {200, f.script}}, {kSignature, {200, testing::make_signing_key().sign(f.script)}}}},
        {"signature missing", {{kScript, {200, f.script}}}},
        {"no key configured", {{kScript, {200, f.script}}, {kSignature, {200, f.key.sign(f.script)}}}, true},
    };
    // Server, folder and counter are new for each case, so a file left by one cannot fail the
    // next.
    for (const auto& c : cases) {
        const FixedServer server(c.replies);
        const TemporaryFolder temp;
        int launches = 0;
        // Counts the call and still runs the real launcher, so a script wrongly let through would
        // show both in the count and as a file.
        auto s = f.settings(server.base_url(), [&launches](std::string_view bytes) {
            ++launches;
            return platform::launch_installer(bytes, inert_arguments);
        });
        if (c.no_key) s.public_key_pem.clear();
        EXPECT_FALSE(start_update(server.base_url(), s)) << c.name;
        EXPECT_EQ(launches, 0) << c.name;
        EXPECT_TRUE(temp.files().empty()) << c.name;
    }
}

TEST(UpdateLaunch, TheBuildsOwnKeyRefusesAScriptSignedByAnother) {
    const Fixture f;
    const FixedServer server({{kScript, {200, f.script}}, {kSignature, {200, f.key.sign(f.script)}}});
    const TemporaryFolder temp;
    // Without settings, the fixture's key and launcher play no part. The same pair is accepted
    // under the fixture's key in the first test, so the refusal here depends on the defaults; with
    // no launcher to count calls, the empty folder is the evidence.
    EXPECT_FALSE(start_update(server.base_url()));
    EXPECT_TRUE(temp.files().empty());
}

}  // namespace
}  // namespace zorv_game::net::install
