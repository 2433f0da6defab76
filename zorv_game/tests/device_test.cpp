// The preference file: its exact text, what reads as the defaults, the sort key's forms, and
// writes that keep the old file when interrupted.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files.hpp"
#include "platform/special_files.hpp"
#include "zorv_game/net/client.hpp"
#include "zorv_game/screen/core/device.hpp"
#include "zorv_game/screen/hangar/hangar.hpp"

namespace zorv_game::screen::device {
namespace {

namespace fs = std::filesystem;
using hangar::BotSort;
using hangar::SortKey;

// The text of a default Device byte for byte: two spaces per level, keys in this order, and no
// newline after the last brace. A changed default, a reordered key or a new field breaks the
// comparison.
const std::string kDefaultText =
    "{\n"
    "  \"autoplay_on_home_screen\": true,\n"
    "  \"hangar_sort\": {\n"
    "    \"key\": \"stars\",\n"
    "    \"highest_first\": false\n"
    "  },\n"
    "  \"board_labels\": false\n"
    "}";

// A fresh folder per test, removed afterwards; the real user folder is never touched.
class DeviceFile : public ::testing::Test {
protected:
    // mkdtemp fills in the X's inside the buffer it is given, so the pattern has to be a mutable
    // string, and root_ is taken from it only after the call. folder_ is named but not created,
    // which lets a test start from a missing folder.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zorv-device-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        folder_ = root_ / "ZORV";
    }
    void TearDown() override { fs::remove_all(root_); }

    // Creates the folder first because the write needs a place to go. A failed ASSERT here leaves
    // only this helper, and the test that called it runs on.
    void put(const std::string& text) {
        fs::create_directories(folder_);
        ASSERT_TRUE(platform::write_file_atomically(folder_ / FILE_NAME, text));
    }
    // A file that cannot be read gives "<missing>", so a comparison fails with readable text
    // instead of an exception.
    std::string stored() const { return platform::read_file(folder_ / FILE_NAME, MAX_FILE_BYTES).value_or("<missing>"); }

    fs::path root_;
    fs::path folder_;
};

TEST(Device, WritesTheExactLayout) {
    EXPECT_EQ(Device{}.pretty(), kDefaultText);
    const Device all{true, {SortKey::Alphabetical, true}, true};
    EXPECT_EQ(all.pretty(),
              "{\n  \"autoplay_on_home_screen\": true,\n  \"hangar_sort\": {\n    \"key\": \"alphabetical\",\n"
              "    \"highest_first\": true\n  },\n  \"board_labels\": true\n}");
    // Round trip for each sort key. Autoplay and highest_first hold the opposite of their
    // defaults, so a reader that dropped either would not give back an equal Device.
    for (const SortKey key : {SortKey::Stars, SortKey::Health, SortKey::Move, SortKey::Damage, SortKey::Alphabetical}) {
        const Device d{false, {key, true}, false};
        EXPECT_EQ(Device::read(d.pretty()), d) << hangar::name(key);
    }
}

struct ReadCase {
    const char* text;
    Device expected;
};

// Expected values are in the order autoplay, sort, labels. An absent key keeps its default, an
// array fills the fields by position, and an unknown key is skipped. So [false,["health",true]]
// turns autoplay off, sorts by health with the highest first, and leaves the labels off. The sort
// key may be a string or an object with one name holding null.
const ReadCase kReads[] = {
    {"{}", {}},
    {"[]", {}},
    {" \r\n\t{ } \n", {}},
    {R"({"board_labels":true})", {true, {}, true}},
    {R"({"hangar_sort":{}})", {}},
    {R"({"hangar_sort":{"highest_first":true}})", {true, {SortKey::Stars, true}, false}},
    {R"({"hangar_sort":["move"]})", {true, {SortKey::Move, false}, false}},
    {R"({"hangar_sort":{"key":{"damage":null}}})", {true, {SortKey::Damage, false}, false}},
    {R"([false,["health",true]])", {false, {SortKey::Health, true}, false}},
    {R"({"board_labels":true,"music_volume":3,"autoplay_on_home_screen":false,"hangar_sort":{"key":"alphabetical","x":[]}})",
     {false, {SortKey::Alphabetical, false}, true}},
};

TEST(Device, ReadsWithDefaults) {
    for (const auto& c : kReads) {
        const auto d = Device::read(c.text);
        // The message is evaluated only when the assertion fails, so error() is not called on a
        // result that holds a value.
        ASSERT_TRUE(d.has_value()) << c.text << ": " << d.error();
        EXPECT_EQ(*d, c.expected) << c.text;
    }
}

struct FaultCase {
    const char* text;
    const char* error;
};

// The texts are compared whole, with their position. Columns count from 1 and mostly name the last
// character read: in {"board_labels":null} the null fills columns 17 to 20, hence column 20. A
// sort key of the wrong kind is refused at its first character instead, so the null in
// {"key":null} reports column 23.
const FaultCase kFaults[] = {
    {"", "EOF while parsing a value at line 1 column 0"},
    {"null", "invalid type: null, expected struct Device at line 1 column 4"},
    {"true", "invalid type: boolean `true`, expected struct Device at line 1 column 4"},
    {R"({"board_labels":null})", "invalid type: null, expected a boolean at line 1 column 20"},
    {R"({"autoplay_on_home_screen":"yes"})", "invalid type: string \"yes\", expected a boolean at line 1 column 32"},
    {R"({"board_labels":true,"board_labels":true})", "duplicate field `board_labels` at line 1 column 35"},
    {R"({"hangar_sort":{"key":"name"}})",
     "unknown variant `name`, expected one of `stars`, `health`, `move`, `damage`, `alphabetical` at line 1 column 28"},
    {R"({"hangar_sort":{"key":"Stars"}})",
     "unknown variant `Stars`, expected one of `stars`, `health`, `move`, `damage`, `alphabetical` at line 1 column 29"},
    {R"({"hangar_sort":{"key":null}})", "expected value at line 1 column 23"},
    {R"({"hangar_sort":{"key":2}})", "expected value at line 1 column 23"},
    {R"({"hangar_sort":{"key":{"move":null,"damage":null}}})", "expected value at line 1 column 35"},
    {R"({"hangar_sort":{"key":{"move":false}}})", "invalid type: boolean `false`, expected unit at line 1 column 35"},
    {R"({"hangar_sort":"stars"})", "invalid type: string \"stars\", expected struct BotSort at line 1 column 22"},
    {R"([true,{},false,1])", "trailing characters at line 1 column 16"},
    {R"({} {})", "trailing characters at line 1 column 4"},
    {R"({"board_labels":true)", "EOF while parsing an object at line 1 column 20"},
};

TEST(Device, RefusesWholeFiles) {
    for (const auto& c : kFaults) {
        const auto d = Device::read(c.text);
        ASSERT_FALSE(d.has_value()) << c.text;
        EXPECT_EQ(d.error(), c.error) << c.text;
    }
}

// The sort order has its own reader, which takes the same array and object forms without the
// surrounding preferences, with the keys in either order.
TEST(BotSort, ReadsAlone) {
    EXPECT_EQ(hangar::read_bot_sort_json(R"(["move"])"), (BotSort{SortKey::Move, false}));
    EXPECT_EQ(hangar::read_bot_sort_json(R"({"highest_first":true,"key":"health"})"), (BotSort{SortKey::Health, true}));
    EXPECT_EQ(hangar::read_bot_sort_json("[]"), BotSort{});
}

TEST_F(DeviceFile, MissingOrFaultyFilesLoadAsDefaults) {
    EXPECT_EQ(Device::load(folder_), Device{});
    // The reader refuses each of these texts, and load turns the refusal into defaults. Nothing is
    // salvaged: the doubled key does not keep its first value, and a byte order mark before {} is
    // enough to refuse the file.
    for (const char* text : {"", "{\"board_labels\":\"on\"}", "{\"hangar_sort\":{\"key\":\"speed\"}}",
                             "{\"board_labels\":true,\"board_labels\":false}", "\xEF\xBB\xBF{}", "{\"board_labels\":tru"}) {
        put(text);
        EXPECT_EQ(Device::load(folder_), Device{}) << text;
    }
    // A good file in the same place must still be read, or the checks above would also pass for a
    // load that ignores the folder.
    put(R"({"board_labels":true})");
    EXPECT_EQ(Device::load(folder_), (Device{true, {}, true}));
}

TEST_F(DeviceFile, SpecialFilesAndFilesPastTheCapLoadAsDefaultsAtOnce) {
    fs::create_directories(folder_);
    const platform::testing::SpecialFiles special(root_, MAX_FILE_BYTES);
    for (const auto& row : special.rows()) {
        // Creating a symlink fails when the name is taken, so the link of the previous row has to
        // go first.
        fs::remove(folder_ / FILE_NAME);
        fs::create_symlink(row.path, folder_ / FILE_NAME);
        EXPECT_EQ(Device::load(folder_), Device{}) << row.path.filename();
    }
    fs::remove(folder_ / FILE_NAME);
    const std::string labels = R"({"board_labels":true})";
    // Trailing spaces are valid JSON whitespace, so only the length differs between the two cases.
    // The object is 21 bytes long, and MAX_FILE_BYTES - 21 spaces bring the file exactly to the
    // cap.
    put(labels + std::string(MAX_FILE_BYTES - labels.size(), ' '));
    EXPECT_EQ(Device::load(folder_), (Device{true, {}, true})) << "a file at the cap is read";
    put(labels + std::string(MAX_FILE_BYTES - labels.size() + 1, ' '));
    EXPECT_EQ(Device::load(folder_), Device{}) << "one byte more is not";
}

TEST_F(DeviceFile, TheDataFolderIsMadePrivate) {
    // With the mask cleared, the modes found below are the ones the code asked for. Under a mask
    // of 077, a file requested as 0666 would come out as 0600 and pass by luck. The mask belongs
    // to the whole process, so it is put back right after the write.
    const mode_t old = ::umask(0);
    Device::update(folder_, false);
    ::umask(old);
    struct stat about {};
    ASSERT_EQ(::stat(folder_.c_str(), &about), 0);
    // 07777 keeps the permission bits with setuid, setgid and sticky, and drops the file type that
    // st_mode also carries.
    EXPECT_EQ(about.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat((folder_ / FILE_NAME).c_str(), &about), 0);
    EXPECT_EQ(about.st_mode & 07777, 0600u);
}

TEST_F(DeviceFile, UpdatesCreateTheFolderAndKeepTheOtherFields) {
    ASSERT_FALSE(fs::exists(folder_));
    BoardLabels labels;
    labels.toggle(folder_);
    EXPECT_TRUE(labels.shown);
    EXPECT_EQ(stored(), (Device{true, {}, true}.pretty()));

    // The type of the second argument picks the field: a BotSort replaces the sort order, a bool
    // the autoplay switch. Each update has to start from the stored file, or the second would undo
    // the first and both would lose the labels saved by toggle.
    Device::update(folder_, BotSort{SortKey::Damage, true});
    Device::update(folder_, false);
    EXPECT_EQ(Device::load(folder_), (Device{false, {SortKey::Damage, true}, true}));

    labels.toggle(folder_);
    EXPECT_FALSE(labels.shown);
    EXPECT_EQ(stored(), (Device{false, {SortKey::Damage, true}, false}.pretty()));
}

// One bad value refuses the whole file, so the autoplay=false beside it is lost and the update
// starts from defaults, with autoplay true. In the second half the file is valid and
// autoplay=false survives, while volume disappears because only known fields are written back.
TEST_F(DeviceFile, AFaultyFileIsReplacedWholeAndUnknownKeysGo) {
    put(R"({"board_labels":"yes","autoplay_on_home_screen":false})");
    Device::update(folder_, BotSort{SortKey::Move, false});
    EXPECT_EQ(stored(), (Device{true, {SortKey::Move, false}, false}.pretty()));

    put(R"({"autoplay_on_home_screen":false,"volume":7})");
    Device::update(folder_, BotSort{});
    EXPECT_EQ(stored(), (Device{false, {}, false}.pretty()));
}

TEST_F(DeviceFile, AnInterruptedWriteKeepsTheOldFile) {
    Device::update(folder_, BotSort{SortKey::Health, true});
    const std::string before = stored();
    // Makes a single rename fail: the update after it must leave the old text and no stray file,
    // and the one after that goes through as usual.
    platform::testing::fail_next_rename();
    Device::update(folder_, false);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator{}), 1) << "no temporary file is left";
    Device::update(folder_, false);
    EXPECT_EQ(Device::load(folder_), (Device{false, {SortKey::Health, true}, false}));
}

TEST_F(DeviceFile, AFolderThatCannotBeMadeIsIgnored) {
    put("{}");
    const fs::path blocked = folder_ / FILE_NAME / "ZORV";  // under a file, so it can never be created
    // Neither call may throw or touch the file that stands in the way.
    Device::update(blocked, false);
    BoardLabels labels;
    labels.toggle(blocked);
    EXPECT_TRUE(labels.shown) << "the switch keeps its change for the run";
    EXPECT_EQ(stored(), "{}");
}

TEST_F(DeviceFile, TheDataFolderIsThePerUserRootWithZorv) {
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied because a later setenv may invalidate the pointer from getenv. After this, old serves
    // only to tell an unset variable from an empty one.
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", root_.c_str(), 1);
    EXPECT_EQ(net::client::data_dir(), root_ / "ZORV");

    // The forms without a folder go through it.
    Device::update(BotSort{SortKey::Alphabetical, false});
    // These are EXPECT checks, so a failure still reaches the code below that restores the
    // variable for later tests.
    EXPECT_EQ(Device::load(), (Device{true, {SortKey::Alphabetical, false}, false}));
    EXPECT_EQ(stored(), Device::load().pretty());

    if (old) {
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
}

}  // namespace
}  // namespace zorv_game::screen::device
