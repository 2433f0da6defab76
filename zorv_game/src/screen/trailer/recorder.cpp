/*
 * Records clips as a video and a text file of cues. Each frame `record` writes the cues, asks for
 * a screenshot and queues its id with the clip; `pipe_captures` later matches the pictures that
 * come back and feeds them to ffmpeg. A clip counts frames requested and written, and closes only
 * when it is stopped and the two agree, so stopping does not cut off pictures still on their way.
 * Clips are shared between the queue and the recorder, and their state is changed under the clip's
 * lock.
 */
#include "zorv_game/screen/trailer/recorder.hpp"

#include <csignal>

#include <fmt/format.h>

#include "engine/log.hpp"
#include "zorv_game/screen/trailer/cue.hpp"

namespace zorv_game::screen::trailer {
namespace {

using engine::capture::Captured;
using engine::capture::PixelFormat;

// A dead encoder must turn our next write into an error, not end the game.
void ignore_broken_pipes() {
#ifndef _WIN32  // there a broken pipe is only a write error
    // A static initialiser, so the signal is set once however many clips are recorded.
    static const bool ignored = [] {
        std::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)ignored;
#endif
}

// Format and size come from the clip's first picture. Without ffmpeg, or if it will not start, the
// result is empty and the clip goes on without video.
std::optional<platform::Child> start_encoder(const Captured& shot, const std::filesystem::path& video) {
    const auto program = platform::find_program("ffmpeg");
    if (!program) return std::nullopt;
    ignore_broken_pipes();
    std::vector<std::string> arguments{program->string()};
    for (auto& a : encoder_arguments(shot.format, shot.width, shot.height, video)) arguments.push_back(std::move(a));
    auto child = platform::spawn(*program, arguments, platform::Pipe::Input);
    if (!child) return std::nullopt;
    return std::move(*child);
}

}  // namespace

// The first pixel format describes the raw input, the second the encoded output. Raw video has no
// header, so size, format and rate must be given; "-" reads from the pipe and "-y" replaces an
// earlier file.
std::vector<std::string> encoder_arguments(PixelFormat format, std::uint32_t width, std::uint32_t height,
                                           const std::filesystem::path& video) {
    return {"-loglevel", "error",  "-y",      "-f",       "rawvideo", "-pix_fmt", format == PixelFormat::Bgra8 ? "bgra" : "rgba",
            "-s",        fmt::format("{}x{}", width, height), "-r", "60", "-i", "-", "-c:v", "libx264", "-preset", "veryfast",
            "-crf",      "10",     "-pix_fmt", "yuv444p", video.string()};
}

// The caller holds the clip's lock. The encoder is taken out first, so a later call finds none and
// returns.
void Clip::close_if_done() {
    if (!stopped || written < requested || !encoder) return;
    platform::Child child = std::move(*encoder);
    encoder.reset();
    // Closing the pipe marks the end of the input; waiting before that would hang, as ffmpeg would
    // still expect frames.
    child.close_pipe();
    (void)child.wait();  // the encoder's own outcome does not change the clip
    engine::log::info("trailer", "trailer: wrote {}", video.string());
}

// Only the first frame may start the encoder: after a failed start `written` is 1 and it is not
// tried again.
void pipe_frames(Clip& clip, const Captured& shot) {
    if (!clip.encoder && clip.written == 0) {
        clip.size = std::pair{shot.width, shot.height};
        clip.encoder = start_encoder(shot, clip.video);
    }
    if (clip.encoder && !shot.pixels.empty()) {
        // The raw stream has one fixed frame size, so after a resize the last picture that fitted
        // is repeated.
        const bool same_size = clip.size == std::pair{shot.width, shot.height};
        const auto& frame = same_size ? shot.pixels : clip.last_frame;
        // A failed write leaves the frame short in the stream; the recording goes on.
        (void)clip.encoder->write_input(
            std::string_view(reinterpret_cast<const char*>(frame.data()), frame.size()));
        if (same_size) clip.last_frame = shot.pixels;
    }
    // Counts even when nothing was sent, otherwise the clip could never close.
    clip.written += 1;
    clip.close_if_done();
}

// Frames already asked for still reach the clip through `waiting`; `clips` keeps it in sight of
// encoding().
void Recorder::stop() {
    std::shared_ptr<Clip> clip = std::exchange(current, nullptr);
    if (!clip) return;
    {
        const std::lock_guard guard(clip->lock);
        clip->stopped = true;
        clip->close_if_done();
    }
    clips.push_back(std::move(clip));
}

std::expected<void, std::string> Recorder::start(std::string_view name) {
    stop();
    {
        const std::lock_guard guard(CUES.lock);
        // Sounds queued before the start belong to no clip and must not land on its first frame.
        CUES.entries.clear();
    }
    auto clip = std::make_shared<Clip>();
    clip->video = folder / fmt::format("{}.mkv", name);
    clip->cues.open(folder / fmt::format("{}.cues", name), std::ios::out | std::ios::trunc | std::ios::binary);
    if (!clip->cues.is_open()) return std::unexpected(std::string("the cue file opens"));
    current = std::move(clip);
    return {};
}

bool Recorder::encoding() const {
    for (const auto& clip : clips) {
        const std::lock_guard guard(clip->lock);
        // Frames still on their way may yet start the encoder or feed it.
        if (clip->encoder || clip->written < clip->requested) return true;
    }
    return false;
}

// Compares the state with that of the last call. Scores going from 3 and 4 to 3 and 6 raise the
// total from 7 to 9 and give one "@score"; a fall gives none. If one volley replaces another,
// "@end" comes before "@start".
std::vector<std::pair<std::string, bool>> CueWatch::lines(std::vector<std::pair<std::string_view, bool>> sounds,
                                                          const State& state) {
    std::vector<std::pair<std::string, bool>> out;
    for (const auto& [name, muffled] : sounds) out.emplace_back(std::string(name), muffled);
    std::uint32_t total = 0;
    for (const std::uint32_t s : state.match.scores) total += s;  // wraps, as the total is 32 bits
    if (total > score) out.emplace_back("@score", false);
    score = total;
    if (volley != state.volley) {
        if (volley) out.emplace_back("@end", false);
        if (state.volley) out.emplace_back("@start", false);
        volley = state.volley;
    }
    return out;
}

void record(engine::Local<CueWatch> watch, engine::Res<State> state, engine::ResMut<Recorder> recorder,
            engine::ResMut<engine::capture::Screenshots> screenshots) {
    std::vector<std::pair<std::string_view, bool>> sounds;
    {
        const std::lock_guard guard(CUES.lock);
        // Drained and compared even with no clip running, so a new clip does not open with old
        // sounds or changes.
        sounds = std::exchange(CUES.entries, {});
    }
    const auto lines = watch->lines(std::move(sounds), *state);
    const std::shared_ptr<Clip> clip = recorder->current;
    if (!clip) return;
    {
        const std::lock_guard guard(clip->lock);
        // `requested` is still the zero-based number of the frame asked for below, so a score on
        // the 13th frame reads "12 @score 0".
        for (const auto& [name, muffled] : lines) clip->cues << clip->requested << ' ' << name << ' ' << int{muffled} << '\n';
        clip->cues.flush();
        clip->requested += 1;
    }
    recorder->waiting.emplace_back(screenshots.write().request(), clip);
}

// With 5, 6 and 7 waiting, the arrival of 6 writes off 5, pipes 6 and leaves 7 queued.
void pipe_captures(engine::MessageReader<engine::capture::Captured> captured, engine::ResMut<Recorder> recorder) {
    for (const Captured& shot : captured.read()) {
        auto& waiting = recorder->waiting;
        // Captures come in the order asked; one asked by another system is not ours.
        // A capture that never came counts as come back, so its clip can still close.
        while (!waiting.empty() && waiting.front().first < shot.id) {
            const std::shared_ptr<Clip> lost = std::move(waiting.front().second);
            waiting.pop_front();
            const std::lock_guard guard(lost->lock);
            lost->written += 1;
            lost->close_if_done();
        }
        if (waiting.empty() || waiting.front().first != shot.id) continue;
        // Declared before the guard so that the lock is released before this reference to the clip
        // goes.
        const std::shared_ptr<Clip> clip = std::move(waiting.front().second);
        waiting.pop_front();
        const std::lock_guard guard(clip->lock);
        pipe_frames(*clip, shot);
    }
}

}  // namespace zorv_game::screen::trailer
