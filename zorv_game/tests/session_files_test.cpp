// The session's files on this computer, through the real online worker: a key file that is a
// named pipe fails at once and the jobs behind it go on; a data folder or lock file that cannot
// be trusted tells the player which one it is and what to run.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "net/net_fixture.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/protect.hpp"
#include "platform/special_files.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_game/screen/sync/sync.hpp"

namespace zorv_game::screen::online {
namespace {

namespace fs = std::filesystem;
using net::client::NetError;
using net::client::test::eventually;

// Nothing listens on the discard port: a job that reached the network would fail as offline.
net::client::ClientSettings settings_in(const fs::path& data) {
    net::client::ClientSettings settings;
    settings.base_url = "http://127.0.0.1:9";
    settings.data_dir = data;
    settings.timeout = std::chrono::milliseconds(2000);
    return settings;
}

// The replies to `count` jobs; fewer when the hang guard runs out, which is no speed check.
std::vector<Reply> replies(Online& online, std::size_t count) {
    std::vector<Reply> got;
    eventually([&] {
        for (Reply& r : online.take_replies()) got.push_back(std::move(r));
        return got.size() >= count;
    });
    return got;
}

TEST(SessionFiles, AKeyThatIsANamedPipeFailsTheResumeAndTheJobsBehindItGoOn) {
    const platform::testing::TempFolder folder;
    const fs::path data = folder.path / "ZORV";
    ASSERT_TRUE(platform::create_private_folders(data / "sessions"));
    const auto sealed = platform::protect_for_user("ref-token", data / "keys");
    ASSERT_TRUE(sealed.has_value()) << sealed.error();
    ASSERT_TRUE(platform::write_file_atomically(data / "sessions" / "default.token", *sealed));
    const fs::path key = data / "keys" / "user.key";
    fs::remove(key);
    ASSERT_EQ(::mkfifo(key.c_str(), 0600), 0);

    Online online = start_online_worker(settings_in(data));
    online.send(Job{Job::Resume{}});
    online.send(Job{Job::SignOut{}});
    auto got = replies(online, 2);
    if (got.size() < 2) {
        // A writer that comes and goes lets a worker stalled on the pipe go on.
        ::close(::open(key.c_str(), O_RDWR | O_NONBLOCK));
        FAIL() << "the worker stalled on the key file";
    }
    const auto* failed = got[0].get<Reply::Failed>();
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->label, "resume");
    EXPECT_EQ(failed->error, (NetError{NetError::SessionUnavailable{}})) << failed->error.log_text();
    EXPECT_TRUE(got[1].is<Reply::SignedOut>());
}

struct Refused {
    const char* name;  // also the data root's folder name
    // Makes the data folder `data` (and what lies in it) untrustworthy; the path the sentence names.
    fs::path (*make)(const fs::path& data);
    const char* reason;  // after the named path
    const char* fix;     // "chmod 700" or "mv": what is run on the named path
    bool needs_superuser = false;
};

fs::path open_folder(const fs::path& data) {
    fs::create_directory(data);
    fs::permissions(data, fs::perms::all);
    return data;
}

fs::path link_to_an_open_folder(const fs::path& data) {
    open_folder(data.parent_path() / "shared");
    fs::create_directory_symlink(data.parent_path() / "shared", data);
    return data;
}

fs::path lock_file_link(const fs::path& data) {
    platform::create_private_folders(data / "sessions");
    std::ofstream(data.parent_path() / "elsewhere") << "kept";
    fs::create_symlink(data.parent_path() / "elsewhere", data / "sessions" / "default.lock");
    return data / "sessions" / "default.lock";
}

fs::path foreign_folder(const fs::path& data) {
    platform::create_private_folders(data);
    EXPECT_EQ(::chown(data.c_str(), 65534, 65534), 0);
    return data;
}

const Refused kRefused[] = {
    {"open", open_folder, " can be changed by other users (mode 777)", "chmod 700"},
    {"open with a space", open_folder, " can be changed by other users (mode 777)", "chmod 700"},
    {"linked", link_to_an_open_folder, " can be changed by other users (mode 777)", "mv"},
    {"lock link", lock_file_link, " is a symbolic link, not a lock file", "mv"},
    // Only the superuser can hand a folder over to another user.
    {"foreign", foreign_folder, " belongs to another user", "mv", true},
};

std::string word(const fs::path& path) {
    const std::string text = path.string();
    return text.find(' ') == std::string::npos ? text : "'" + text + "'";
}

TEST(SessionFiles, AnUntrustedFolderOrLockFileTellsThePlayerWhichAndWhatToRun) {
    for (const Refused& c : kRefused) {
        if (c.needs_superuser && ::geteuid() != 0) continue;
        const platform::testing::TempFolder folder;
        const fs::path data = folder.path / c.name / "ZORV";
        fs::create_directories(data.parent_path());
        const fs::path named = c.make(data);
        auto aside = named;
        aside += ".old";
        const std::string fix = std::string(c.fix) == "mv" ? "mv " + word(named) + " " + word(aside)
                                                           : std::string(c.fix) + " " + word(named);
        const std::string sentence = "Can't keep your sign-in on this computer: " + named.string() + c.reason +
                                     ". To fix it, run " + fix + " in a terminal, then sign in.";

        Online online = start_online_worker(settings_in(data));
        online.bundle_folder = folder.path;
        State state;
        title::Screen page = title::Screen::Title;
        Next next;
        audio::Mixer mixer;
        lobby::Lobby lobby;
        history::History history;
        eventually([&] {
            sync_frame(online, {state, page, next, mixer, lobby, history});
            return online.resumed;
        });
        ASSERT_TRUE(online.resumed) << c.name;
        EXPECT_EQ(online.notice, sentence) << c.name;

        // Signing in fails the same way, before anything is sent.
        online.send(Job{Job::SignIn{"ann@example.com", auth_api::Secret("password1")}});
        const auto got = replies(online, 1);
        ASSERT_EQ(got.size(), 1u) << c.name;
        const auto* failed = got[0].get<Reply::Failed>();
        ASSERT_NE(failed, nullptr) << c.name;
        EXPECT_EQ(failed->error.message(), sentence) << c.name;
    }
}

}  // namespace
}  // namespace zorv_game::screen::online
