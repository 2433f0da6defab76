// The trailer mode in the real program under a window: a stand-in encoder first on PATH sees
// the exact arguments and every byte of every asked frame at the pinned 2560 x 1440 size,
// quitting waits for it, the drawn arrow sits at the scripted pointer, and a short clip through
// Debian's ffmpeg comes out as h264 of the captured size.

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "engine/app.hpp"
#include "platform/process.hpp"
#include "platform/special_files.hpp"
#include "zorv_game/program.hpp"
#include "window_fixture.hpp"
#include "zorv_game/screen/trailer/recorder.hpp"
#include "scoped_env.hpp"

namespace zorv_game {
namespace {

namespace fs = std::filesystem;
using platform::testing::TempFolder;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using test::ScopedEnv;
std::string path_with(const fs::path& first) {
    const char* path = std::getenv("PATH");
    return path ? first.string() + ":" + path : first.string();
}

struct TrailerRun {
    TempFolder folder;
    fs::path out;
    std::shared_ptr<screen::trailer::Clip> clip;

    // Runs the program with the script and `path` as the search path; the exit status.
    int run(const std::string& script, const std::string& path) {
        const fs::path data = folder.path / "data";
        fs::create_directories(data);
        out = folder.path / "out" / "clips";  // made with its parents
        std::ofstream(folder.path / "script.txt") << script;
        const ScopedEnv home("XDG_DATA_HOME", data.string()), trailer("ZORV_TRAILER", (folder.path / "script.txt").string()),
            folder_env("ZORV_TRAILER_OUT", out.string()), search("PATH", path);
        const char* session = std::getenv("ZORV_SESSION");
        const std::optional<std::string> session_was = session ? std::optional<std::string>(session) : std::nullopt;
        ::unsetenv("ZORV_SESSION");
        int status = 0;
        {
            engine::App app;
            build(app);
            status = app.run().status;
            const auto& recorder = app.world().resource<screen::trailer::Recorder>();
            if (!recorder.clips.empty()) clip = recorder.clips.front();
        }
        if (session_was) ::setenv("ZORV_SESSION", session_was->c_str(), 1);
        return status;
    }
};

// Writes its arguments one a line, counts its input, and leaves a mark once it has ended.
void fake_encoder(const fs::path& bin, const fs::path& log) {
    fs::create_directories(bin);
    std::ofstream(bin / "ffmpeg") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << log.string()
                                  << ".args'\n/usr/bin/wc -c > '" << log.string() << ".bytes'\nsleep 0.3\ntouch '"
                                  << log.string() << ".ended'\n";
    fs::permissions(bin / "ffmpeg", fs::perms::owner_all);
}

// Runs the script with the stand-in encoder first on PATH; its marks are named from `log`.
int run_with_fake_encoder(TrailerRun& run, const std::string& script, const fs::path& log) {
    fake_encoder(run.folder.path / "bin", log);
    return run.run(script, path_with(run.folder.path / "bin"));
}

TEST(TrailerMode, RecordsEveryAskedFrameIntoTheEncoderAndQuitsAfterIt) {
    TrailerRun run;
    const fs::path log = run.folder.path / "encoder";
    ASSERT_EQ(run_with_fake_encoder(run, "record x\nwait 0.1\nstop\nquit\n", log), 0);
    ASSERT_TRUE(run.clip);
    EXPECT_TRUE(fs::exists(log.string() + ".ended"));  // the program waited for it

    std::istringstream args(read_file(log.string() + ".args"));
    std::vector<std::string> got;
    for (std::string line; std::getline(args, line);) got.push_back(line);
    ASSERT_EQ(got.size(), 22u);
    const std::string size = got[8];
    EXPECT_EQ(size, "2560x1440");  // the pinned frame, whatever the screen's size
    const auto x = size.find('x');
    ASSERT_NE(x, std::string::npos) << size;
    const std::uint64_t w = std::stoull(size.substr(0, x)), h = std::stoull(size.substr(x + 1));
    const std::vector<std::string> expected{"-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgba", "-s", size,
                                            "-r", "60", "-i", "-", "-c:v", "libx264", "-preset", "veryfast", "-crf", "10",
                                            "-pix_fmt", "yuv444p", (run.out / "x.mkv").string()};
    EXPECT_EQ(got, expected);
    const std::uint64_t requested = run.clip->requested;
    EXPECT_GE(requested, 6u);
    EXPECT_EQ(run.clip->written, requested);
    EXPECT_EQ(std::stoull(read_file(log.string() + ".bytes")), requested * w * h * 4);
    std::istringstream cues(read_file(run.out / "x.cues"));
    for (std::string line; std::getline(cues, line);) EXPECT_LT(std::stoull(line), requested) << line;
}

TEST(TrailerMode, AClipStoppedOnTheNextStepHasOneFrame) {
    TrailerRun run;
    const fs::path log = run.folder.path / "encoder";
    ASSERT_EQ(run_with_fake_encoder(run, "record one\nstop\nquit\n", log), 0);
    ASSERT_TRUE(run.clip);
    EXPECT_EQ(run.clip->requested, 1u);
    EXPECT_EQ(run.clip->written, 1u);
    EXPECT_FALSE(run.clip->encoder);
    EXPECT_TRUE(fs::exists(log.string() + ".ended"));
}

TEST(TrailerMode, WithoutAnEncoderTheCueFileStillComes) {
    TrailerRun run;
    const fs::path empty = run.folder.path / "empty";
    fs::create_directories(empty);
    const int status = run.run("record none\nwait 0.05\nstop\nquit\n", empty.string());  // nothing else on it
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(fs::exists(run.out / "none.cues"));
    EXPECT_FALSE(fs::exists(run.out / "none.mkv"));
    EXPECT_EQ(run.clip->written, run.clip->requested);
}

TEST(TrailerMode, TheCapturedFrameShowsTheArrowAtThePointer) {
    TrailerRun run;
    const fs::path bin = run.folder.path / "bin", frames = run.folder.path / "frames.raw";
    fs::create_directories(bin);
    std::ofstream(bin / "ffmpeg") << "#!/bin/sh\n/bin/cat > '" << frames.string() << "'\n";
    fs::permissions(bin / "ffmpeg", fs::perms::owner_all);
    ASSERT_EQ(run.run("menus off\npointer 700 400\nrecord arrow\nstop\nquit\n", path_with(bin)), 0);
    const std::string raw = read_file(frames);
    ASSERT_EQ(raw.size(), std::size_t{2560} * 1440 * 4);
    screen::testing::Picture frame{2560, 1440, std::vector<std::uint8_t>(raw.begin(), raw.end())};
    // The tip at (700, 400) x 1.8; the arrow is 22 by 34 px, so 40 by 62 here.
    const std::uint8_t* tip = frame.at(1260, 720);
    EXPECT_EQ((std::array<int, 3>{tip[0], tip[1], tip[2]}), (std::array<int, 3>{16, 14, 24}));
    const std::uint8_t* fill = frame.at(1266, 740);
    EXPECT_EQ((std::array<int, 3>{fill[0], fill[1], fill[2]}), (std::array<int, 3>{250, 246, 232}));
    // The title scene behind it changes from run to run, so only the arrow's own colours are
    // compared with the reviewed picture; everything else is blanked.
    screen::testing::Picture arrow{64, 80, {}};
    for (std::uint32_t y = 708; y < 788; ++y)
        for (std::uint32_t x = 1248; x < 1312; ++x) {
            const std::uint8_t* p = frame.at(x, y);
            const bool outline = p[0] == 16 && p[1] == 14 && p[2] == 24, body = p[0] == 250 && p[1] == 246 && p[2] == 232;
            for (int c = 0; c < 4; ++c) arrow.rgba.push_back(outline || body ? p[c] : 0);
        }
    screen::testing::expect_golden(arrow, 0, 0, 64, 80, "trailer_arrow.png");
}

TEST(TrailerMode, RealEncoderWritesH264OfTheCapturedSize) {
    const auto ffmpeg = platform::find_program("ffmpeg");
    const auto ffprobe = platform::find_program("ffprobe");
    if (!ffmpeg || !ffprobe) GTEST_SKIP() << "ffmpeg is not installed here (scripts/setup installs it)";
    TrailerRun run;
    ASSERT_EQ(run.run("record real\nwait 0.03\nstop\nquit\n", path_with(ffmpeg->parent_path())), 0);
    ASSERT_TRUE(run.clip);
    EXPECT_EQ(run.clip->requested, 3u);
    auto probe = platform::spawn(*ffprobe,
                                 {ffprobe->string(), "-v", "error", "-count_frames", "-select_streams", "v:0",
                                  "-show_entries", "stream=codec_name,width,height,nb_read_frames", "-of", "csv=p=0",
                                  (run.out / "real.mkv").string()},
                                 platform::Pipe::Output);
    ASSERT_TRUE(probe) << probe.error();
    const auto seen = probe->read_output();
    ASSERT_TRUE(seen);
    const auto [w, h] = *run.clip->size;
    EXPECT_EQ(*seen, "h264," + std::to_string(w) + "," + std::to_string(h) + ",3\n");
}

}  // namespace
}  // namespace zorv_game
