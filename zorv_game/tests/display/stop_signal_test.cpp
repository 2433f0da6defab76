// SIGTERM and SIGINT end the program as closing its window does, while the online session waits
// on a server that takes the connection and never answers. Each way of ending runs the whole
// program, from a saved sign-in, in a child process of its own.

#include <SDL.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/protect.hpp"
#include "zorv_game/program.hpp"

namespace zorv_game {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Longer than any start-up and shutdown on a loaded machine: a guard against hangs, no speed check.
constexpr auto kHangGuard = 120s;

// A server on 127.0.0.1 that takes every connection and never answers. Its loop ends by itself
// after the hang guard.
class SilentServer {
public:
    SilentServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&at), size) != 0 || ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &size) != 0)
            ADD_FAILURE() << "no loopback listener: " << std::strerror(errno);
        port_ = ntohs(at.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~SilentServer() {
        done_ = true;
        thread_.join();
        for (const int fd : held_) ::close(fd);
        ::close(listener_);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    bool connected() const { return connected_; }

private:
    void serve() {
        const auto until = std::chrono::steady_clock::now() + kHangGuard;
        while (!done_ && std::chrono::steady_clock::now() < until) {
            pollfd waiting{listener_, POLLIN, 0};
            if (::poll(&waiting, 1, 20) != 1) continue;
            if (const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC); fd >= 0) {
                held_.push_back(fd);
                connected_ = true;
            }
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::vector<int> held_;
    std::atomic<bool> connected_{false}, done_{false};
    std::thread thread_;
};

// A saved sign-in in a fresh data root: the first frame's resume job then asks the server to
// renew it, and waits for the answer.
bool saved_sign_in(const fs::path& root) {
    fs::remove_all(root);
    const fs::path data = root / "ZORV";
    const auto sealed = platform::protect_for_user("ref-token", data / "keys");
    if (!platform::create_private_folders(data / "sessions") || !sealed ||
        !platform::write_file_atomically(data / "sessions" / "default.token", *sealed))
        return false;
    ::setenv("XDG_DATA_HOME", root.c_str(), 1);
    return true;
}

struct Ending {
    const char* name;
    void (*end)();  // run once the server holds the session's request
};

const Ending kEndings[] = {
    {"closing the window",
     [] {
         SDL_Event quit{};
         quit.type = SDL_QUIT;
         SDL_PushEvent(&quit);
     }},
    {"SIGTERM", [] { ::kill(::getpid(), SIGTERM); }},
    {"SIGINT", [] { ::kill(::getpid(), SIGINT); }},
};

// The whole program in this child process, ended while its request is held.
[[noreturn]] void run_and_end(const Ending& ending) {
    // A program that never ends is killed, which is no exit status.
    ::alarm(static_cast<unsigned>(std::chrono::seconds(kHangGuard).count()));
    if (!saved_sign_in(fs::path(::testing::TempDir()) / ("zorv-stop-signal-" + std::to_string(::getpid()))))
        std::_Exit(2);
    auto* server = new SilentServer;  // left to the process's end, as the program's own threads are
    ::setenv("ZORV_SERVER", server->base_url().c_str(), 1);
    std::thread([server, &ending] {
        const auto until = std::chrono::steady_clock::now() + kHangGuard;
        while (!server->connected() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
        if (!server->connected()) std::_Exit(3);  // the session never reached the server
        ending.end();
    }).detach();
    std::exit(run_windowed());
}

TEST(ProgramDeath, SignalsEndItAsClosingTheWindowWhileARequestWaits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Ending& ending : kEndings)
        EXPECT_EXIT(run_and_end(ending), ::testing::ExitedWithCode(0), "") << ending.name;
}

}  // namespace
}  // namespace zorv_game
