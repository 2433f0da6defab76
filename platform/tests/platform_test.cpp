/*
 * Checks where user data is kept and how a file is replaced, using the real environment and a real
 * temporary folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace {

namespace fs = std::filesystem;

// The name depends only on the process id, so two alive at once would share one folder, and the
// first to go would empty it for both.
struct TempDir {
    fs::path path = fs::temp_directory_path() / ("zorv-platform-" + std::to_string(::getpid()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

TEST(DataRoot, PrefersXdgThenHome) {
    const char* old_xdg = std::getenv("XDG_DATA_HOME");
    // Copied at once, because setenv may invalidate the pointer getenv returned.
    const std::string saved = old_xdg ? old_xdg : "";
    ::setenv("XDG_DATA_HOME", "/srv/me/data", 1);
    EXPECT_EQ(platform::user_data_root(), fs::path("/srv/me/data"));
    ::setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute: ignored
    ASSERT_TRUE(platform::user_data_root());
    // The last part of the fallback path, which shows that the relative value was not used.
    EXPECT_EQ(platform::user_data_root()->filename(), "share");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(*platform::user_data_root(), fs::path(std::getenv("HOME")) / ".local" / "share");
    if (old_xdg) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

TEST(AtomicWrite, ReplacesTheFileAndLeavesNoTemporary) {
    TempDir dir;
    const auto file = dir.path / "device.json";
    ASSERT_TRUE(platform::write_file_atomically(file, "first"));
    ASSERT_TRUE(platform::write_file_atomically(file, "second"));
    EXPECT_EQ(platform::read_file(file).value(), "second");
    // One entry means device.json alone, with no temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(AtomicWrite, AFailedRenameKeepsTheOldContent) {
    TempDir dir;
    const auto file = dir.path / "device.json";
    ASSERT_TRUE(platform::write_file_atomically(file, "old"));
    // Makes the second write fail at its last step, after the first has put "old" in place.
    platform::testing::fail_next_rename();
    EXPECT_FALSE(platform::write_file_atomically(file, "new"));
    EXPECT_EQ(platform::read_file(file).value(), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(AtomicWrite, MissingFolderIsAnError) {
    TempDir dir;
    const auto result = platform::write_file_atomically(dir.path / "absent" / "x.json", "x");
    ASSERT_FALSE(result);
    // The error is the system's own text for ENOENT.
    EXPECT_EQ(result.error(), "No such file or directory");
    EXPECT_FALSE(platform::read_file(dir.path / "absent.json"));
}

}  // namespace
