#pragma once
// What the network client tests share: a loopback server, a private data folder per test, and
// client settings with a short time-out so no test waits on the 10 s default.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <thread>

#include "platform/files.hpp"
#include "zorv_game/net/client.hpp"
#include "zorv_game/testing/server.hpp"

namespace zorv_game::net::client {

// Failing checks show the log text.
inline void PrintTo(const NetError& error, std::ostream* out) { *out << error.log_text(); }

}  // namespace zorv_game::net::client

namespace zorv_game::net::client::test {

using testing::LoopbackServer;
using testing::Reply;

// The account the client tests sign in with.
inline constexpr const char* kEmail = "ann@example.com";

// A file's bytes, or "<missing>".
inline std::string bytes_of(const std::filesystem::path& path) {
    return platform::read_file(path, 1 << 20).value_or("<missing>");
}

// A fresh folder under the system's temporary folder, removed afterwards.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        std::random_device device;
        path = std::filesystem::temp_directory_path() / ("zorv-net-test-" + std::to_string(device()) + std::to_string(device()));
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path, ec);
    }
};

inline ClientSettings settings_for(const std::string& base_url, const std::filesystem::path& data,
                                   std::chrono::milliseconds timeout = std::chrono::milliseconds(2000)) {
    ClientSettings settings;
    settings.base_url = base_url;
    settings.data_dir = data / "ZORV";
    settings.session = "test";
    settings.timeout = timeout;
    return settings;
}

// Polls until `pred` holds; false after the hang guard, which is no speed check: a loaded
// machine may take seconds over what a link's reconnects or a server's replies take here.
template <class Pred>
bool eventually(Pred pred, std::chrono::milliseconds guard = std::chrono::milliseconds(60000)) {
    const auto until = std::chrono::steady_clock::now() + guard;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The threads of this process, the detached link threads among them.
inline int thread_count() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

inline const auth_api::Secret kToken{"tok-5ecret-9f2c"};
inline const std::string kPassword = "pw-5ecret-77aa";

}  // namespace zorv_game::net::client::test
