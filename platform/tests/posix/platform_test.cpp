/*
 * Exercises the file and folder functions against a real POSIX file system: finding the data root,
 * replacing files, reading under a cap, and judging owner, mode and links. Each test works in its
 * own temporary folder, while environment variables and the umask are changed through scope
 * objects that put them back even when an assertion leaves early. One-shot hooks in the platform
 * code stage a failed rename, a crash or a file that grows during a read. Cases that need a file
 * of another user depend on whether the tests run as the superuser.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/special_files.hpp"

namespace {

namespace fs = std::filesystem;
using platform::testing::TempFolder;

constexpr std::size_t kCap = 64;

// An environment variable set for one scope, then put back.
class EnvSet {
public:
    // A null value removes the variable. The name is kept as a pointer, so it must outlive the
    // object; the tests pass literals.
    EnvSet(const char* name, const char* value) : name_(name) {
        // The old value is copied before setenv can invalidate it.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~EnvSet() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    // Empty optional means the variable was not set, which differs from set to an empty string.
    std::optional<std::string> old_;
};

// The umask for one scope.
struct UmaskSet {
    // umask returns the previous mask, so one call both sets the new one and saves the old.
    mode_t old;
    explicit UmaskSet(mode_t mask) : old(::umask(mask)) {}
    ~UmaskSet() { ::umask(old); }
};

// Looks at a link itself, not its target, and keeps the sticky and set-id bits. A failed lstat
// gives a value that no mode can equal, so a comparison with an expected mode fails.
unsigned mode_of(const fs::path& path) {
    struct stat about {};
    return ::lstat(path.c_str(), &about) == 0 ? about.st_mode & 07777 : 0xFFFFFFFFu;
}

// A set, because a directory lists its entries in no fixed order.
std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Replaces what the file held. The stream is a temporary, so the bytes are flushed and the file
// closed before the next statement.
void put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(DataRoot, PrefersXdgThenHome) {
    {
        const EnvSet xdg("XDG_DATA_HOME", "/srv/me/data");
        EXPECT_EQ(platform::user_data_root(), fs::path("/srv/me/data"));
    }
    {
        const EnvSet xdg("XDG_DATA_HOME", "relative/data");  // not absolute: ignored
        ASSERT_TRUE(platform::user_data_root());
        EXPECT_EQ(platform::user_data_root()->filename(), "share");
    }
    // Unset, not empty: the path must now come from HOME.
    const EnvSet xdg("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(*platform::user_data_root(), fs::path(std::getenv("HOME")) / ".local" / "share");
}

TEST(DataRoot, ARelativeHomeFallsBackToTheUserDatabase) {
    // Both variables are made useless, which leaves the user database as the source of the home
    // folder.
    const EnvSet xdg("XDG_DATA_HOME", nullptr);
    const EnvSet home("HOME", "relative/home");
    const auto root = platform::user_data_root();
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->is_absolute()) << *root;
    EXPECT_EQ(root->filename(), "share");
    // The relative value must not survive inside the result, even behind an absolute prefix.
    EXPECT_EQ(root->string().find("relative/home"), std::string::npos) << *root;
}

TEST(AtomicWrite, ReplacesTheFileAndLeavesNoTemporary) {
    TempFolder dir;
    const auto file = dir.path / "device.json";
    ASSERT_TRUE(platform::write_file_atomically(file, "first"));
    ASSERT_TRUE(platform::write_file_atomically(file, "second"));
    EXPECT_EQ(platform::read_file(file, kCap).value(), "second");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(AtomicWrite, AFailedRenameKeepsTheOldContent) {
    TempFolder dir;
    const auto file = dir.path / "device.json";
    ASSERT_TRUE(platform::write_file_atomically(file, "old"));
    // Affects the second write only; the first has already put "old" in place.
    platform::testing::fail_next_rename();
    EXPECT_FALSE(platform::write_file_atomically(file, "new"));
    EXPECT_EQ(platform::read_file(file, kCap).value(), "old");
    // The failed write must also clean up its temporary file, unlike the simulated crash further
    // down.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(AtomicWrite, MissingFolderIsAnError) {
    TempFolder dir;
    const auto result = platform::write_file_atomically(dir.path / "absent" / "x.json", "x");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "No such file or directory");
    EXPECT_FALSE(platform::read_file(dir.path / "absent.json", kCap));
}

TEST(AtomicWrite, TheNextWriteRemovesWhatACrashLeftBehind) {
    TempFolder dir;
    const auto file = dir.path / "device.json";
    ASSERT_TRUE(platform::write_file_atomically(file, "old"));
    platform::testing::crash_before_next_rename();
    EXPECT_FALSE(platform::write_file_atomically(file, "lost"));
    // device.json and the leftover; the loop below relies on there being one other name.
    ASSERT_EQ(names_in(dir.path).size(), 2u) << "the crash leaves its temporary file";
    std::string left;
    for (const auto& name : names_in(dir.path))
        if (name != "device.json") left = name;
    const auto minutes_ago = [](int n) { return fs::file_time_type::clock::now() - std::chrono::minutes(n); };
    // Aged so that the next write takes it for abandoned and not for a file still being written.
    fs::last_write_time(dir.path / left, minutes_ago(2));

    // What is not a stale temporary file of device.json stays: a writer's file still in the
    // making, another target's temporary files, and names that only look alike.
    const std::set<std::string> kept = {".device.json.123.tmp", ".device.json.5.json.9.tmp", ".device.json.x.tmp",
                                        ".device.json.tmp", "device.json.1.tmp", ".a.json.1.tmp"};
    for (const auto& name : kept) {
        put(dir.path / name, "x");
        // .device.json.123.tmp has the right form and is spared only for being fresh. The others
        // are older than the leftover, so only their names can save them.
        if (name != ".device.json.123.tmp") fs::last_write_time(dir.path / name, minutes_ago(5));
    }
    ASSERT_TRUE(platform::write_file_atomically(file, "new"));
    // The six kept names and device.json, seven in all; the leftover must be gone.
    auto expected = kept;
    expected.insert("device.json");
    EXPECT_EQ(names_in(dir.path), expected);
    EXPECT_EQ(platform::read_file(file, kCap).value(), "new");
}

TEST(ReadFile, RefusesEverySpecialFileAtOnce) {
    TempFolder dir;
    const platform::testing::SpecialFiles special(dir.path, kCap);
    // Each row brings a path and the exact error that reading it must give.
    for (const auto& row : special.rows()) {
        const auto got = platform::read_file(row.path, kCap);
        ASSERT_FALSE(got) << row.path.filename();
        EXPECT_EQ(got.error(), row.error) << row.path.filename();
    }
}

TEST(ReadFile, ReadsUpToTheCap) {
    TempFolder dir;
    // Empty, smallest and exactly at the cap: an empty file is a success with no bytes, and 64
    // bytes under a cap of 64 still pass.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kCap}) {
        put(dir.path / "file", std::string(size, 'x'));
        EXPECT_EQ(platform::read_file(dir.path / "file", kCap), std::string(size, 'x')) << size;
    }
    // A link to a regular file is read as that file.
    fs::create_symlink(dir.path / "file", dir.path / "link");
    EXPECT_EQ(platform::read_file(dir.path / "link", kCap), std::string(kCap, 'x'));
    // A large file under a large cap is read whole.
    put(dir.path / "file", std::string(100'000, 'y'));
    EXPECT_EQ(platform::read_file(dir.path / "file", 100'000).value().size(), 100'000u);
}

TEST(ReadFile, APrivateFileIsThisUsersOwnClosedToOthersAndNoLink) {
    TempFolder dir;
    // The mode is set after writing, since a file of mode 0400 could not be opened for writing,
    // and setting it explicitly keeps the umask out of the result.
    const auto file = [&](const char* name, unsigned mode) {
        const auto path = dir.path / name;
        put(path, "secret");
        fs::permissions(path, fs::perms(mode));
        return path;
    };
    // Also creates "own", which the first case below reads.
    fs::create_symlink(file("own", 0600), dir.path / "link to own");
    // A file of another user: only the superuser can hand one over.
    std::optional<fs::path> foreign;
    // Without superuser rights `foreign` stays empty and its case is left out.
    if (::geteuid() == 0) {
        foreign = file("foreign", 0600);
        ASSERT_EQ(::chown(foreign->c_str(), 65534, 65534), 0);
    }
    struct Case {
        fs::path path;
        std::string error;  // empty: read
    };
    // 0400 passes because the owner needs only to read. One bit for the group (0640) or for others
    // (0602) is enough for a refusal.
    std::vector<Case> cases = {
        {dir.path / "own", ""},
        {file("owner read only", 0400), ""},
        {dir.path / "link to own", "Too many levels of symbolic links"},
        {file("group readable", 0640), "the file is open to other users (mode 640)"},
        {file("others writable", 0602), "the file is open to other users (mode 602)"},
    };
    if (foreign) cases.push_back({*foreign, "the file belongs to another user"});
    for (const auto& c : cases) {
        const auto got = platform::read_private_file(c.path, kCap);
        // Success is mapped to the empty string, so one comparison checks both outcomes and shows
        // the actual error when it differs.
        EXPECT_EQ(got ? std::string() : got.error(), c.error) << c.path.filename();
        if (got) {
            EXPECT_EQ(*got, "secret");
        }
    }
    // Every special file is refused as read_file refuses it; links are refused for being links.
    const platform::testing::SpecialFiles special(dir.path, kCap);
    for (const auto& row : special.rows()) {
        const auto got = platform::read_private_file(row.path, kCap);
        ASSERT_FALSE(got) << row.path.filename();
        // A private read stops at the link itself, so what the link points to no longer decides
        // the error.
        const bool link = fs::is_symlink(row.path);
        EXPECT_EQ(got.error(), link ? "Too many levels of symbolic links" : row.error) << row.path.filename();
    }
}

TEST(ReadFile, AFileThatGrowsWhileReadSaysSo) {
    TempFolder dir;
    const auto file = dir.path / "file";
    // Starts with 10 bytes and appends more from a hook that runs inside read_file, under a cap of
    // 16. `file` can be captured by reference because the hook runs before this call returns.
    const auto grow_by = [&](std::size_t bytes) {
        put(file, std::string(10, 'a'));
        platform::testing::before_next_read([&file, bytes] {
            std::ofstream(file, std::ios::binary | std::ios::app) << std::string(bytes, 'b');
        });
        return platform::read_file(file, 16);
    };
    // 10 + 6 = 16 just fits, and the added bytes are part of the result.
    EXPECT_EQ(grow_by(6), std::string(10, 'a') + std::string(6, 'b')) << "still within the cap";
    // 10 + 7 = 17 is one byte too many: an error, not a text cut off at 16.
    const auto past = grow_by(7);
    ASSERT_FALSE(past);
    EXPECT_EQ(past.error(), "the file grew past the 16 bytes this game reads from it while it was read");
}

TEST(PrivateFolders, NewFoldersAre0700AndFiles0600WhateverTheUmask) {
    // The last mask takes the owner's write bit: 0700 would shrink to 0500 and 0600 to 0400 if the
    // modes were left to the umask.
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
        TempFolder dir;
        fs::create_directory(dir.path / "kept");
        // Set before the umask changes, and different from 0700, so a changed mode would show.
        fs::permissions(dir.path / "kept", fs::perms(0755));
        const UmaskSet umask(mask);
        // Two levels are missing here, and both must come out as 0700, not just the last.
        ASSERT_TRUE(platform::create_private_folders(dir.path / "kept" / "ZORV" / "sessions")) << mask;
        ASSERT_TRUE(platform::create_private_folders(dir.path / "kept" / "ZORV")) << "an existing folder is fine";
        EXPECT_EQ(mode_of(dir.path / "kept"), 0755u) << "a folder that exists keeps its mode";
        EXPECT_EQ(mode_of(dir.path / "kept" / "ZORV"), 0700u) << mask;
        EXPECT_EQ(mode_of(dir.path / "kept" / "ZORV" / "sessions"), 0700u) << mask;
        ASSERT_TRUE(platform::write_file_atomically(dir.path / "kept" / "ZORV" / "device.json", "{}"));
        EXPECT_EQ(mode_of(dir.path / "kept" / "ZORV" / "device.json"), 0600u) << mask;
    }
    TempFolder dir;
    put(dir.path / "file", "x");
    // A regular file stands where a parent folder is needed.
    const auto under_a_file = platform::create_private_folders(dir.path / "file" / "ZORV");
    ASSERT_FALSE(under_a_file);
    EXPECT_EQ(under_a_file.error(), "Not a directory");
}

TEST(PrivateFolders, OnlyAFolderOfThisUserThatOthersCannotWriteHoldsSecrets) {
    TempFolder dir;
    // The mode is set separately because create_directory is subject to the umask.
    const auto folder = [&](const char* name, unsigned mode) {
        const auto path = dir.path / name;
        fs::create_directory(path);
        fs::permissions(path, fs::perms(mode));
        return path;
    };
    // These two are made ahead of the table because the links need them as targets.
    const auto own = folder("own", 0700);
    const auto open = folder("open", 0777);
    fs::create_symlink(own, dir.path / "link to own");
    fs::create_symlink(open, dir.path / "link to open");
    put(dir.path / "file", "x");
    // A folder of another user: the superuser can hand one over; anyone else finds one at the top.
    fs::path foreign = "/";
    // As the superuser "/" would be the user's own folder, so one is handed to another user
    // instead.
    if (::geteuid() == 0) {
        foreign = folder("foreign", 0700);
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    }

    struct Case {
        fs::path path;
        std::string error;  // empty: accepted
    };
    // Others may read (0755) but not write (0770, 0777), and the sticky bit does not excuse a
    // writable folder. Links are followed here, unlike for private files: the target decides,
    // while the message names the path that was given.
    const Case cases[] = {
        {own, ""},
        {folder("readable", 0755), ""},
        {dir.path / "link to own", ""},
        {folder("group", 0770), (dir.path / "group").string() + " can be changed by other users (mode 770)"},
        {open, open.string() + " can be changed by other users (mode 777)"},
        {folder("sticky", 01777), (dir.path / "sticky").string() + " can be changed by other users (mode 1777)"},
        {dir.path / "link to open", (dir.path / "link to open").string() + " can be changed by other users (mode 777)"},
        {foreign, foreign.string() + " belongs to another user"},
        {dir.path / "file", (dir.path / "file").string() + " is not a folder"},
        {dir.path / "absent", (dir.path / "absent").string() + " cannot be checked: No such file or directory"},
    };
    // As above, the empty string stands for acceptance, so an unexpected refusal shows its reason.
    for (const auto& c : cases) {
        const auto checked = platform::check_private_folder(c.path);
        EXPECT_EQ(checked ? std::string() : checked.error(), c.error) << c.path;
    }
}

}  // namespace
