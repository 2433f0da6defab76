// Plain file names from outside, and child processes started without a shell.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/file_names.hpp"
#include "platform/process.hpp"
#include "platform/special_files.hpp"

namespace {

namespace fs = std::filesystem;
using platform::testing::TempFolder;

TEST(PlainFileName, RefusesNamesThatLeaveTheirFolder) {
    using namespace std::string_literals;
    // The s suffix keeps the bytes after the embedded NUL; without it the name would be a plain
    // "a". Device names are refused in either case and with an extension. The suffix has 10
    // characters, so 246 make 256, one over the usual limit of 255.
    const std::string refused[] = {"",     ".",    "..",   "a/b",  "../../x", "a\\b",     "C:x",       "con",
                                   "CON",  "Nul",  "aux.txt", "com1", "LPT9.zorv", "a\0b"s, std::string(246, 'x')};
    for (const auto& name : refused)
        EXPECT_FALSE(platform::check_plain_file_name(name, ".zorv.json")) << '"' << name << '"';
    // Near misses that must pass: "com0", "lpt10" and "console" are not in the refused set, three
    // dots lead nowhere, and 245 characters with the suffix make exactly 255.
    const std::string kept[] = {"3f2a-77_b.c", "com", "com0", "lpt10", "console", "...", std::string(245, 'x')};
    for (const auto& name : kept) {
        const auto checked = platform::check_plain_file_name(name, ".zorv.json");
        EXPECT_TRUE(checked) << name << ": " << checked.error();
    }
}

// PATH for one scope, then put back.
class PathSet {
public:
    explicit PathSet(const std::string& value) {
        // Copied before setenv, which may invalidate the pointer getenv returned.
        if (const char* old = std::getenv("PATH")) old_ = old;
        ::setenv("PATH", value.c_str(), 1);
    }
    ~PathSet() { ::setenv("PATH", old_.c_str(), 1); }

private:
    std::string old_;
};

void write_script(const fs::path& path, const std::string& body) {
    // The stream closes at the end of this statement. Linux refuses to run a file that is still
    // open for writing.
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms::owner_all);
}

TEST(Programs, FoundOnlyThroughAbsolutePathEntries) {
    TempFolder first, second;
    write_script(second.path / "tool", "exit 0\n");
    {
        // The search must pass over two empty entries and "relative", find nothing in the first
        // folder, and go on to the second.
        PathSet path("::relative:" + first.path.string() + ":" + second.path.string());
        EXPECT_EQ(platform::find_program("tool"), second.path / "tool");
        EXPECT_FALSE(platform::find_program("absent-tool"));
        EXPECT_FALSE(platform::find_program("../tool"));
    }
    {
        // Only "." and an empty entry lead to it, from its own folder.
        const fs::path before = fs::current_path();
        fs::current_path(second.path);
        PathSet path(".::");
        EXPECT_FALSE(platform::find_program("tool"));
        // Put back before the folder is removed. The check above is an EXPECT, so its failure does
        // not skip this line.
        fs::current_path(before);
    }
}

TEST(Programs, ArgumentsArriveWhole) {
    TempFolder folder;
    const auto script = folder.path / "echo-args";
    // Each argument is printed in its own brackets, so a split, joined or lost one shows, and the
    // empty one appears as []. Status 3 cannot be mistaken for an ordinary success.
    write_script(script, "for a in \"$@\"; do printf '[%s]' \"$a\"; done\nexit 3\n");
    auto child = platform::spawn(script, {script.string(), "$(touch pwned); x", "two words", ""},
                                 platform::Pipe::Output);
    ASSERT_TRUE(child) << child.error();
    // Read before the wait: a child with more output than the pipe holds could not end until
    // someone reads it.
    EXPECT_EQ(child->read_output(), "[$(touch pwned); x][two words][]");
    EXPECT_EQ(child->wait(), 3);
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(folder.path / "pwned"));
}

TEST(Programs, InputPipeAndStartFailure) {
    TempFolder folder;
    const auto script = folder.path / "copy";
    write_script(script, "cat > \"$1\"\n");
    auto child = platform::spawn(script, {script.string(), (folder.path / "copied").string()}, platform::Pipe::Input);
    ASSERT_TRUE(child) << child.error();
    ASSERT_TRUE(child->write_input("line\n"));
    // cat ends only at end of file, so without this the wait below would not return.
    child->close_pipe();
    EXPECT_EQ(child->wait(), 0);
    std::ifstream copied(folder.path / "copied");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "line\n");

    // A program that is not there is an error of the start itself, not a child with a bad exit
    // status.
    EXPECT_FALSE(platform::spawn(folder.path / "absent", {"absent"}));
}

// A parent that ignores SIGPIPE, as a writer to an encoder does: a child that is gone makes
// the write fail instead of ending us, and the child itself gets SIGPIPE back as usual.
TEST(Programs, BrokenPipesAreWriteErrorsAndChildrenKeepTheDefault) {
    const auto before = std::signal(SIGPIPE, SIG_IGN);
    TempFolder folder;
    const auto gone = folder.path / "gone";
    write_script(gone, "exit 0\n");
    auto child = platform::spawn(gone, {gone.string()}, platform::Pipe::Input);
    ASSERT_TRUE(child) << child.error();
    // Once the child has ended, nobody holds the reading end, so the write below meets a broken
    // pipe every time.
    EXPECT_EQ(child->wait(), 0);
    EXPECT_FALSE(child->write_input(std::string(1 << 20, 'x')));

    // SigIgn is the ignored set in hex; SIGPIPE (13) is bit 12.
    const auto shows = folder.path / "shows";
    write_script(shows, "grep SigIgn /proc/self/status\n");
    auto reader = platform::spawn(shows, {shows.string()}, platform::Pipe::Output);
    ASSERT_TRUE(reader) << reader.error();
    const auto line = reader->read_output();
    ASSERT_TRUE(line && line->size() > 8) << (line ? *line : line.error());
    // Position 7 is just past "SigIgn:", and the tab after it is no hex digit, so the search stops
    // at the mask. An ignored SIGPIPE would show as 1000 in hex.
    const auto mask = std::stoull(line->substr(line->find_first_of("0123456789abcdef", 7)), nullptr, 16);
    EXPECT_EQ(mask & (1ull << 12), 0u) << *line;
    std::signal(SIGPIPE, before);
}

}  // namespace
