// Clips and cue files: the cue lines of a frame, the frames piped to a stand-in encoder, a
// missing or vanished encoder, and when a clip closes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/log.hpp"
#include "platform/special_files.hpp"
#include "zorv_game/screen/trailer/cue.hpp"
#include "zorv_game/screen/trailer/recorder.hpp"

namespace zorv_game::screen::trailer {
namespace {

namespace fs = std::filesystem;
using engine::capture::Captured;
using engine::capture::PixelFormat;
using platform::testing::TempFolder;

// Reads the bytes unchanged; a file that cannot be opened gives an empty string, so a missing file
// shows up as a failed comparison.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// PATH holding only `folder` for the life of the value.
struct OnlyOnPath {
    std::string old;
    explicit OnlyOnPath(const fs::path& folder) {
        // Copied before the change below, which may invalidate the pointer from getenv.
        if (const char* p = std::getenv("PATH")) old = p;
        ::setenv("PATH", folder.c_str(), 1);
    }
    ~OnlyOnPath() { ::setenv("PATH", old.c_str(), 1); }
};

// An `ffmpeg` that writes its arguments one a line and counts the bytes it is fed.
void fake_encoder(const fs::path& bin, const fs::path& log, std::string_view body = {}) {
    fs::create_directories(bin);
    // Writes two files beside `log`: `.args` with the arguments and, with the default body,
    // `.bytes` with the size of its input. A given body replaces only the second part. Tools are
    // named by full path, as PATH will not lead to them.
    std::ofstream(bin / "ffmpeg") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << log.string()
                                  << ".args'\n"
                                  << (body.empty() ? std::string("/usr/bin/wc -c > '" + log.string() + ".bytes'\n")
                                                   : std::string(body));
    // Must be executable, or the search through PATH would not run it.
    fs::permissions(bin / "ffmpeg", fs::perms::owner_all);
}

Captured shot(std::uint32_t w, std::uint32_t h, std::uint8_t fill) {
    // The width is widened before multiplying, so the byte count is not computed in 32 bits.
    return Captured{.id = 0, .width = w, .height = h, .format = PixelFormat::Rgba8,
                    .pixels = std::vector<std::uint8_t>(std::size_t{w} * h * 4, fill)};
}

// Turns on the process-wide cue list for one scope and empties it at both ends, so no cue passes
// from one test to the next.
struct CueCollecting {
    CueCollecting() { set(true); }
    ~CueCollecting() { set(false); }
    static void set(bool on) {
        const std::lock_guard guard(CUES.lock);
        CUES.collecting = on;
        CUES.entries.clear();
    }
};

TEST(TrailerCues, OneFrameListsSoundsThenScoreThenEndThenStart) {
    State state;
    state.match.scores = {1, 0};
    // Remembers the score and volley of the previous call, so the calls below build on each other
    // and their order matters.
    CueWatch watch;
    combat::Volley first, second;
    // Makes the second volley differ from the first, so that swapping them can be noticed.
    second.sweep = true;
    state.volley = first;
    // A fresh watch starts from no score and no volley, so a score of 1 and a running volley both
    // count as news.
    EXPECT_EQ(watch.lines({}, state), (std::vector<std::pair<std::string, bool>>{{"@score", false}, {"@start", false}}));
    EXPECT_TRUE(watch.lines({}, state).empty());  // nothing changed

    state.match.scores = {1, 2};
    // One volley replaced by another between two calls gives both an end and a start, in that
    // order.
    state.volley = second;
    EXPECT_EQ(watch.lines({{"snd", false}, {"far", true}}, state),
              (std::vector<std::pair<std::string, bool>>{
                  {"snd", false}, {"far", true}, {"@score", false}, {"@end", false}, {"@start", false}}));

    // A new match at 0 writes nothing, and the next rise does; the volley ending is "@end" alone.
    state.match.scores = {0, 0};
    state.volley.reset();
    EXPECT_EQ(watch.lines({}, state), (std::vector<std::pair<std::string, bool>>{{"@end", false}}));
    state.match.scores = {0, 1};
    EXPECT_EQ(watch.lines({}, state), (std::vector<std::pair<std::string, bool>>{{"@score", false}}));
}

// The record system in an app of its own: cue lines by frame index, one screenshot a frame.
struct RecordApp {
    TempFolder folder;
    engine::App app;
    // Has no director: the tests start and stop the recorder by hand. Captures are taken in at the
    // start of a frame and the next is asked for at its end.
    RecordApp() {
        app.insert_resource(State{});
        app.insert_resource(Recorder{.folder = folder.path, .clips = {}, .current = nullptr, .waiting = {}});
        app.init_resource<engine::capture::Screenshots>();
        app.add_message<Captured>();
        app.add_systems(engine::First, pipe_captures);
        app.add_systems(engine::Last, record);
    }
    Recorder& recorder() { return *app.world().resource_mut<Recorder>(); }
};

TEST(TrailerRecord, CueLinesCarryTheFrameIndexAndSoundsWithoutAClipAreDropped) {
    // Comes first, as cues are kept only while collecting is on.
    CueCollecting collecting;
    RecordApp r;
    cue("before", false);  // no clip yet
    r.app.update();
    cue("pending", false);  // emptied when the clip starts
    ASSERT_TRUE(r.recorder().start("x"));
    cue("first", true);
    r.app.update();
    r.app.update();
    cue("third", false);
    r.app.world().resource_mut<State>()->match.scores = {4};
    r.app.update();
    // Held before the stop, so the clip's counts can still be read after it.
    const auto clip = r.recorder().current;
    r.recorder().stop();
    // Three updates ran between start and stop, and each asked for one frame.
    EXPECT_EQ(clip->requested, 3u);
    EXPECT_EQ(r.app.world().resource<engine::capture::Screenshots>().asked.size(), 3u);
    EXPECT_EQ(r.recorder().waiting.size(), 3u);
    // Each line is the frame index, the name and the flag as 0 or 1. The second frame had no cue,
    // so index 1 is absent, and the score follows the sound of its frame.
    EXPECT_EQ(read_file(r.folder.path / "x.cues"), "0 first 1\n2 third 0\n2 @score 0\n");
    EXPECT_EQ(clip->video, r.folder.path / "x.mkv");
}

TEST(TrailerRecord, FramesGoToTheEncoderAndTheClipClosesWhenTheLastArrives) {
    TempFolder bin;
    RecordApp r;
    const fs::path log = r.folder.path / "encoder";
    fake_encoder(bin.path, log);
    OnlyOnPath path(bin.path);
    engine::log::Capture logged;

    ASSERT_TRUE(r.recorder().start("x"));
    r.app.update();
    r.recorder().stop();  // the stop comes before the one asked frame is back
    const auto clip = r.recorder().clips.at(0);
    EXPECT_EQ(clip->requested, 1u);
    EXPECT_TRUE(r.recorder().encoding());  // its frame is still on its way
    const std::uint64_t id = r.recorder().waiting.front().first;
    auto frame = shot(4, 3, 9);
    // Frames are matched to their clip by this id.
    frame.id = id;
    r.app.world().resource_mut<engine::Messages<Captured>>()->write(frame);
    r.app.update();
    EXPECT_EQ(clip->written, 1u);
    // Closing has to wait for the encoder to end, since the files it writes are read just below.
    EXPECT_FALSE(clip->encoder);
    EXPECT_FALSE(r.recorder().encoding());
    EXPECT_TRUE(logged.contains("trailer: wrote " + (r.folder.path / "x.mkv").string()));

    // The frame size and the first pixel format come from the captured frame: 4 by 3 in Rgba8
    // gives "rgba" and "4x3".
    std::vector<std::string> expected{"-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgba", "-s", "4x3",
                                      "-r", "60", "-i", "-", "-c:v", "libx264", "-preset", "veryfast", "-crf", "10",
                                      "-pix_fmt", "yuv444p", (r.folder.path / "x.mkv").string()};
    std::ostringstream lines;
    for (const auto& a : expected) lines << a << '\n';
    EXPECT_EQ(expected.size(), 22u);
    EXPECT_EQ(read_file(log.string() + ".args"), lines.str());
    EXPECT_EQ(std::stoul(read_file(log.string() + ".bytes")), 4u * 3u * 4u);
    // Index 6 is the value of the first `-pix_fmt`, the format of the raw input.
    EXPECT_EQ(encoder_arguments(PixelFormat::Bgra8, 1, 1, "v.mkv")[6], "bgra");
}

TEST(TrailerPipe, AFrameOfAnotherSizeRepeatsTheLastOne) {
    TempFolder bin, out;
    const fs::path log = out.path / "encoder";
    // Prints each byte as a decimal on a line of its own. The -v matters: without it od folds
    // repeated lines into a star.
    fake_encoder(bin.path, log, "/usr/bin/od -An -v -tu1 -w1 | /usr/bin/tr -d ' ' > '" + log.string() + ".bytes'\n");
    OnlyOnPath path(bin.path);
    Clip clip;
    clip.video = out.path / "v.mkv";
    clip.requested = 4;
    // The first frame fixes the clip's size at 1 by 1, since raw video has no way to change size
    // midway.
    pipe_frames(clip, shot(1, 1, 5));
    pipe_frames(clip, shot(2, 1, 6));  // the window grew: frame 1 again
    pipe_frames(clip, Captured{.id = 0, .width = 1, .height = 1, .format = PixelFormat::Rgba8, .pixels = {}});
    pipe_frames(clip, shot(1, 1, 7));
    EXPECT_EQ(clip.written, 4u);
    EXPECT_EQ(clip.size, (std::pair<std::uint32_t, std::uint32_t>{1, 1}));
    // All requested frames are written, but more could still be asked for until the clip is
    // stopped.
    EXPECT_TRUE(clip.encoder);  // not stopped yet
    clip.stopped = true;
    clip.close_if_done();
    EXPECT_FALSE(clip.encoder);
    // Twelve bytes, four a frame: the first frame, its repeat and the last one. The capture
    // without pixels counts in `written` but adds no bytes.
    EXPECT_EQ(read_file(log.string() + ".bytes"), "5\n5\n5\n5\n5\n5\n5\n5\n7\n7\n7\n7\n");
}

TEST(TrailerPipe, NoEncoderOrOneThatEndsAtOnceNeverStopsTheRecording) {
    TempFolder bin, out;
    {
        OnlyOnPath path(bin.path);  // no ffmpeg there
        Clip clip;
        clip.video = out.path / "v.mkv";
        clip.requested = 2;
        clip.stopped = true;
        pipe_frames(clip, shot(2, 2, 1));
        pipe_frames(clip, shot(2, 2, 1));
        // Frames are counted even with nobody to take them; otherwise the clip would never be done
        // and Quit would wait forever.
        EXPECT_EQ(clip.written, 2u);
        EXPECT_FALSE(clip.encoder);
        EXPECT_FALSE(fs::exists(clip.video));
    }
    fake_encoder(bin.path, out.path / "gone", "exit 0\n");
    OnlyOnPath path(bin.path);
    engine::log::Capture logged;
    Clip clip;
    clip.video = out.path / "w.mkv";
    clip.requested = 3;
    // Each frame is 256 * 256 * 4 = 262144 bytes, so the writes cannot simply vanish into the
    // pipe's buffer and must meet the ended reader. By default that raises SIGPIPE, which would
    // end the whole program.
    for (int i = 0; i < 3; ++i) pipe_frames(clip, shot(256, 256, 2));  // more than the pipe holds
    // A failed write does not drop the encoder; it is held until the clip closes.
    EXPECT_TRUE(clip.encoder);
    clip.stopped = true;
    clip.close_if_done();
    EXPECT_FALSE(clip.encoder);
    EXPECT_TRUE(logged.contains("trailer: wrote"));
}

TEST(TrailerRecord, TheCueFileMustOpen) {
    // The parent folder does not exist either, so the cue file cannot be created.
    Recorder recorder{.folder = "/nonexistent-folder/deeper", .clips = {}, .current = nullptr, .waiting = {}};
    EXPECT_EQ(recorder.start("x").error(), "the cue file opens");
    // A failed start leaves no current clip, so later frames are not recorded into a half-made
    // one.
    EXPECT_FALSE(recorder.current);
}

}  // namespace
}  // namespace zorv_game::screen::trailer
