#pragma once
// The trailer's clips: every frame of a clip goes as raw pixels into an `ffmpeg` child, and a
// cue file beside the video lists the sounds, score rises and attack starts and ends by frame.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app.hpp"
#include "engine/capture.hpp"
#include "platform/process.hpp"
#include "zorv_game/screen/core/volley.hpp"
#include "zorv_game/screen/core/state.hpp"

namespace zorv_game::screen::trailer {

// One recording, shared by the recorder and the captures still on their way; used under `lock`.
struct Clip {
    std::mutex lock;
    std::optional<platform::Child> encoder;  // none before the first frame, after a failed start, once closed
    std::filesystem::path video;
    std::vector<std::uint8_t> last_frame;
    std::ofstream cues;
    std::uint64_t requested = 0;  // frames asked for
    std::uint64_t written = 0;    // frames come back, written to the encoder or not
    std::optional<std::pair<std::uint32_t, std::uint32_t>> size;  // fixed by the first frame
    bool stopped = false;

    // Once stopped and every asked frame has come back: closes the encoder's input, waits for
    // it and logs "trailer: wrote {video}". Call under the lock.
    void close_if_done();
};

struct Recorder {
    std::filesystem::path folder;
    std::vector<std::shared_ptr<Clip>> clips;  // stopped, kept so quitting can wait for their encoders
    std::shared_ptr<Clip> current;
    // The screenshots asked for and the clip each belongs to, oldest first.
    std::deque<std::pair<std::uint64_t, std::shared_ptr<Clip>>> waiting;

    // Stops the current clip (none is current afterwards) and keeps it in `clips`.
    void stop();
    // Stops the current clip, empties the pending cues, creates "{name}.cues" and makes a
    // new clip for "{name}.mkv" current. The error when the cue file cannot be created.
    std::expected<void, std::string> start(std::string_view name);
    // Whether a stopped clip still has its encoder, or frames asked for that have not come back.
    bool encoding() const;
};

// The encoder's arguments after the program's own path: raw frames of that size and format on
// standard input, 60 per second, into `video`.
std::vector<std::string> encoder_arguments(engine::capture::PixelFormat format, std::uint32_t width,
                                           std::uint32_t height, const std::filesystem::path& video);

// What one delivered capture does to its clip: the first starts the encoder at its size; a
// frame of that size is written and kept, one of another size repeats the kept one.
void pipe_frames(Clip& clip, const engine::capture::Captured& shot);

// The cue lines of one frame before their frame index: the sounds as reported, then "@score"
// when the summed score rose, "@end" and "@start" when the staged volley went or came.
struct CueWatch {
    std::optional<combat::Volley> volley;
    std::uint32_t score = 0;
    std::vector<std::pair<std::string, bool>> lines(std::vector<std::pair<std::string_view, bool>> sounds,
                                                    const State& state);
};

// Last stage: the frame's cue lines into the current clip, and a screenshot asked for it.
void record(engine::Local<CueWatch> watch, engine::Res<State> state, engine::ResMut<Recorder> recorder,
            engine::ResMut<engine::capture::Screenshots> screenshots);
// First stage: each capture that has arrived to the clip it was asked for.
void pipe_captures(engine::MessageReader<engine::capture::Captured> captured, engine::ResMut<Recorder> recorder);

}  // namespace zorv_game::screen::trailer
