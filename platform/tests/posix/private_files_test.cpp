// Folders closed to other users, the lock between game windows, and bytes protected for this
// user: what opens, and every way a file or a key can fail to.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <string>

#include "platform/files.hpp"
#include "platform/lock.hpp"
#include "platform/private_folder.hpp"
#include "platform/protect.hpp"

namespace {

namespace fs = std::filesystem;

// A fresh folder for one test, removed with everything in it when the test's scope ends, also when
// a failed ASSERT returns early.
struct Temp {
    fs::path path;
    Temp() {
        std::random_device device;
        // The random number and the process id together keep test runs that share the temporary
        // folder out of each other's way.
        path = fs::temp_directory_path() / ("zorv-private-" + std::to_string(device()) + std::to_string(::getpid()));
        fs::create_directories(path);
    }
    ~Temp() { fs::remove_all(path); }
};

// The nine permission bits of the entry itself: lstat does not follow a link, and the mask drops
// the file type. With no such entry the zeroed struct gives 0, which matches neither 0700 nor
// 0600.
unsigned permissions_of(const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 0777;
}

TEST(PrivateFolder, CreatesEveryMissingLevelClosedAndRefusesFoldersOthersCanWrite) {
    Temp temp;
    // Neither level exists yet, so the call must make "a" as well as "b", and both are checked for
    // 0700.
    const fs::path folder = temp.path / "a" / "b";
    ASSERT_TRUE(platform::make_private_folder(folder, temp.path).has_value());
    EXPECT_EQ(permissions_of(temp.path / "a"), 0700u);
    EXPECT_EQ(permissions_of(folder), 0700u);

    // Opened to 0740: a folder this user owns is closed again to 0700, not refused.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read);
    ASSERT_TRUE(platform::make_private_folder(folder, temp.path).has_value());
    EXPECT_EQ(permissions_of(folder), 0700u);

    // A link is judged by the folder it leads to: this user's own folder passes, one that others
    // can write does not.
    fs::create_directory(temp.path / "elsewhere");
    fs::create_directory_symlink(temp.path / "elsewhere", temp.path / "link");
    EXPECT_TRUE(platform::make_private_folder(temp.path / "link", temp.path).has_value());
    fs::create_directory(temp.path / "shared");
    // Set explicitly, because the mode a new folder gets is cut down by the umask and might not be
    // writable for others.
    fs::permissions(temp.path / "shared", fs::perms::all);
    fs::create_directory_symlink(temp.path / "shared", temp.path / "shared_link");
    // The folder asked for lies outside the shared one, so this refusal comes from the second
    // argument alone. The next check puts the folder below it as well.
    EXPECT_FALSE(platform::make_private_folder(temp.path / "x", temp.path / "shared_link").has_value());
    EXPECT_FALSE(platform::make_private_folder(temp.path / "shared_link" / "x", temp.path / "shared_link").has_value());
    std::ofstream(temp.path / "file") << "x";
    EXPECT_FALSE(platform::make_private_folder(temp.path / "file", temp.path).has_value());
}

TEST(FileLock, ASecondOpenIsRefusedUntilTheFirstEnds) {
    Temp temp;
    const fs::path path = temp.path / "default.lock";
    {
        // The lock lives as long as this object. The end of the block drops it, which the first
        // check after the block relies on.
        auto first = platform::lock_file_exclusive(path);
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(permissions_of(path), 0600u);
        // Refused within one process too, so the lock belongs to the open file. A classic POSIX
        // record lock belongs to the process and would be granted twice here.
        const auto second = platform::lock_file_exclusive(path);
        ASSERT_FALSE(second.has_value());
        EXPECT_EQ(second.error(), platform::LockRefusal::InUse);
        EXPECT_TRUE(platform::lock_file_exclusive(temp.path / "other.lock").has_value());
    }
    EXPECT_TRUE(platform::lock_file_exclusive(path).has_value());
    EXPECT_EQ(platform::lock_file_exclusive(temp.path / "missing" / "x.lock").error(), platform::LockRefusal::Unavailable);
    // The lock file behind the link is free by now and opened a moment ago, so it is the link
    // itself that is refused.
    fs::create_symlink(path, temp.path / "link.lock");
    EXPECT_EQ(platform::lock_file_exclusive(temp.path / "link.lock").error(), platform::LockRefusal::Unavailable);
}

TEST(Protect, RoundTripsWithoutTheBytesInClear) {
    Temp temp;
    const fs::path keys = temp.path / "keys";
    const std::string secret = "ref-0123456789abcdef";
    const auto sealed = platform::protect_for_user(secret, keys);
    ASSERT_TRUE(sealed.has_value()) << sealed.error();
    // Sealing adds 29 bytes: the 20 bytes of this secret become 49.
    EXPECT_EQ(sealed->size(), 1 + 12 + secret.size() + 16);
    EXPECT_EQ(sealed->find(secret), std::string::npos);
    // The folder did not exist before the first call, which made both it and the key file with
    // these modes.
    EXPECT_EQ(permissions_of(keys), 0700u);
    EXPECT_EQ(permissions_of(keys / "user.key"), 0600u);
    EXPECT_EQ(platform::unprotect_for_user(*sealed, keys), secret);
    // A fresh nonce each time, the same key.
    const auto again = platform::protect_for_user(secret, keys);
    EXPECT_NE(*again, *sealed);
    EXPECT_EQ(platform::unprotect_for_user(*again, keys), secret);
    // Empty text is valid input: it must come back as an empty value, not as an error.
    EXPECT_EQ(platform::unprotect_for_user(*platform::protect_for_user("", keys), keys), "");
}

TEST(Protect, DamagedShortEmptyOrForeignTextsDoNotOpen) {
    Temp temp;
    const fs::path keys = temp.path / "keys";
    const std::string sealed = *platform::protect_for_user("ref-token", keys);
    // Sealed under another folder's key: well formed, but not for the key in `keys`.
    const std::string foreign = *platform::protect_for_user("ref-token", temp.path / "other-keys");
    // 28 bytes is one less than the 29 that sealing adds, so this piece is too short even for an
    // empty text.
    std::vector<std::string> cases = {"", sealed.substr(0, 28), foreign};
    // The 9 bytes of text make 38 sealed bytes, so one bit flips in byte 0, 5, 25 or 37: the lead
    // byte, the 12 bytes after it, and twice the closing 16.
    for (std::size_t at : {std::size_t{0}, std::size_t{5}, sealed.size() / 2 + 6, sealed.size() - 1}) {
        std::string flipped = sealed;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x01);
        cases.push_back(flipped);
    }
    for (const auto& text : cases) EXPECT_FALSE(platform::unprotect_for_user(text, keys).has_value()) << text.size();
}

TEST(Protect, KeyFilesThatAreNotPrivateAreRefused) {
    Temp temp;
    const fs::path keys = temp.path / "keys";
    const std::string sealed = *platform::protect_for_user("ref-token", keys);
    const fs::path key = keys / "user.key";

    // Mode 0640: a single read bit for the group is enough to refuse the key, for opening and for
    // sealing.
    fs::permissions(key, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_FALSE(platform::unprotect_for_user(sealed, keys).has_value());
    EXPECT_FALSE(platform::protect_for_user("x", keys).has_value());
    // Back at 0600 the same text opens again, so the refusals left the key as it was.
    fs::permissions(key, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(platform::unprotect_for_user(sealed, keys).has_value());

    // The real key keeps its 0600 mode and its bytes; only the link in its place is wrong.
    fs::rename(key, keys / "real.key");
    fs::create_symlink(keys / "real.key", key);
    EXPECT_FALSE(platform::unprotect_for_user(sealed, keys).has_value());
    EXPECT_FALSE(platform::protect_for_user("x", keys).has_value());
    // This removes the link and not its target. The key left under another name is not used
    // instead.
    fs::remove(key);
    EXPECT_FALSE(platform::unprotect_for_user(sealed, keys).has_value());
}

// A named pipe in the key's place has no writer: a reader that waited for one would stall every
// sign-in behind it. Each case is refused at once; a stalled read is set free and fails the test.
TEST(Protect, AKeyThatIsNoRegularFileIsRefusedAtOnce) {
    Temp temp;
    const fs::path keys = temp.path / "keys";
    // Sealed while the key is still good, so that each later refusal can only come from what is
    // planted in the key's place.
    const std::string sealed = *platform::protect_for_user("ref-token", keys);
    const fs::path key = keys / "user.key";
    fs::remove(key);
    struct Case {
        const char* name;
        void (*plant)(const fs::path& key);
        // The end of the expected message; the loop puts the shared start with the key's path
        // before it.
        std::string error;
    };
    const Case cases[] = {
        {"a named pipe", [](const fs::path& at) { ::mkfifo(at.c_str(), 0600); }, "a named pipe is not a regular file"},
        {"a folder", [](const fs::path& at) { fs::create_directory(at); }, "a folder is not a regular file"},
        {"a link to a device", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); },
         "Too many levels of symbolic links"},
        {"a longer file",
         [](const fs::path& at) {
             // The mode is set to 0600 afterwards, so the length is the only thing wrong with this
             // file.
             std::ofstream(at) << std::string(40, 'k');
             fs::permissions(at, fs::perms::owner_read | fs::perms::owner_write);
         },
         "the file holds 40 bytes, more than the 32 bytes this game reads from it"},
    };
    // The outcome of `work`; a read stalled on the pipe is set free by a writer that comes and goes.
    const auto promptly = [&](const char* name, auto work) {
        // The async policy forces a thread of its own. A deferred task would not start until
        // get(), and a stall would then hang the test itself.
        auto done = std::async(std::launch::async, work);
        // Opening the pipe for both reading and writing does not wait on Linux. Closing it again
        // leaves the reader at end of file, so get() below can return.
        if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            ::close(::open(key.c_str(), O_RDWR | O_NONBLOCK));
            ADD_FAILURE() << name << " stalled the read";
        }
        return done.get();
    };
    for (const Case& c : cases) {
        c.plant(key);
        const std::string expected = "the protection key " + key.string() + " cannot be read: " + c.error;
        const auto opened = promptly(c.name, [&] { return platform::unprotect_for_user(sealed, keys); });
        ASSERT_FALSE(opened.has_value()) << c.name;
        EXPECT_EQ(opened.error(), expected) << c.name;
        // Sealing reads the key too, so it must fail with the same message instead of putting a
        // new key there.
        const auto made = promptly(c.name, [&] { return platform::protect_for_user("x", keys); });
        ASSERT_FALSE(made.has_value()) << c.name;
        EXPECT_EQ(made.error(), expected) << c.name;
        // Frees the name for the next case. For the link only the link goes, not the device.
        fs::remove(key);
    }
}

}  // namespace
