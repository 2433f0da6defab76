// The trailer mode in the real program under a window: a stand-in encoder first on PATH sees
// the exact arguments and every byte of every asked frame, quitting waits for it, and a short
// clip through Debian's ffmpeg comes out as h264 of the captured size.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/app.hpp"
#include "platform/process.hpp"
#include "platform/special_files.hpp"
#include "zorv_game/program.hpp"
#include "zorv_game/screen/trailer/recorder.hpp"

namespace zorv_game {
namespace {

namespace fs = std::filesystem;
using platform::testing::TempFolder;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct TrailerRun {
    TempFolder folder;
    fs::path out;
    std::shared_ptr<screen::trailer::Clip> clip;

    // Runs the program with the script and `bin` first on PATH; the exit status.
    int run(const std::string& script, const fs::path& bin) {
        const fs::path data = folder.path / "data";
        fs::create_directories(data);
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        out = folder.path / "out" / "clips";  // made with its parents
        std::ofstream(folder.path / "script.txt") << script;
        ::setenv("ZORV_TRAILER", (folder.path / "script.txt").c_str(), 1);
        ::setenv("ZORV_TRAILER_OUT", out.c_str(), 1);
        ::unsetenv("ZORV_SESSION");
        const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
        engine::App app;
        build(app);
        const int status = app.run().status;
        ::setenv("PATH", path.c_str(), 1);
        const auto& recorder = app.world().resource<screen::trailer::Recorder>();
        if (!recorder.clips.empty()) clip = recorder.clips.front();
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

TEST(TrailerMode, RecordsEveryAskedFrameIntoTheEncoderAndQuitsAfterIt) {
    TrailerRun run;
    const fs::path log = run.folder.path / "encoder";
    fake_encoder(run.folder.path / "bin", log);
    ASSERT_EQ(run.run("record x\nwait 0.1\nstop\nquit\n", run.folder.path / "bin"), 0);
    ASSERT_TRUE(run.clip);
    EXPECT_TRUE(fs::exists(log.string() + ".ended"));  // the program waited for it

    std::istringstream args(read_file(log.string() + ".args"));
    std::vector<std::string> got;
    for (std::string line; std::getline(args, line);) got.push_back(line);
    ASSERT_EQ(got.size(), 22u);
    const std::string size = got[8];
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
    fake_encoder(run.folder.path / "bin", log);
    ASSERT_EQ(run.run("record one\nstop\nquit\n", run.folder.path / "bin"), 0);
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
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", empty.c_str(), 1);  // nothing else on it either
    const int status = run.run("record none\nwait 0.05\nstop\nquit\n", empty);
    ::setenv("PATH", path.c_str(), 1);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(fs::exists(run.out / "none.cues"));
    EXPECT_FALSE(fs::exists(run.out / "none.mkv"));
    EXPECT_EQ(run.clip->written, run.clip->requested);
}

TEST(TrailerMode, RealEncoderWritesH264OfTheCapturedSize) {
    const auto ffmpeg = platform::find_program("ffmpeg");
    const auto ffprobe = platform::find_program("ffprobe");
    if (!ffmpeg || !ffprobe) GTEST_SKIP() << "ffmpeg is not installed here (scripts/setup installs it)";
    TrailerRun run;
    ASSERT_EQ(run.run("record real\nwait 0.03\nstop\nquit\n", ffmpeg->parent_path()), 0);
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
