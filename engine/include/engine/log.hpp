#pragma once
// One structured logger for the whole program: a record is a level, a target and a text.
// Records go to one sink (standard error by default); tests swap in a capturing sink.
// Secrets never reach a log line: callers log that a value is present, never the value.

#include <cstdint>
#include <fmt/format.h>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

enum class Level : std::uint8_t { Trace, Debug, Info, Warn, Error };

std::string_view level_name(Level level);

struct Record {
    Level level = Level::Info;
    std::string target;
    std::string text;
    friend bool operator==(const Record&, const Record&) = default;
};

using Sink = std::function<void(const Record&)>;

// Replaces the sink and returns the previous one. An empty sink restores standard error.
Sink set_sink(Sink sink);
// Records below this level are dropped before formatting reaches the sink.
void set_min_level(Level level);
Level min_level();

void write(Level level, std::string_view target, std::string text);

template <class... Args>
void at(Level level, std::string_view target, fmt::format_string<Args...> fmt, Args&&... args) {
    if (level < min_level()) return;
    write(level, target, fmt::format(fmt, std::forward<Args>(args)...));
}
template <class... Args>
void trace(std::string_view target, fmt::format_string<Args...> fmt, Args&&... args) {
    at(Level::Trace, target, fmt, std::forward<Args>(args)...);
}
template <class... Args>
void debug(std::string_view target, fmt::format_string<Args...> fmt, Args&&... args) {
    at(Level::Debug, target, fmt, std::forward<Args>(args)...);
}
template <class... Args>
void info(std::string_view target, fmt::format_string<Args...> fmt, Args&&... args) {
    at(Level::Info, target, fmt, std::forward<Args>(args)...);
}
template <class... Args>
void warn(std::string_view target, fmt::format_string<Args...> fmt, Args&&... args) {
    at(Level::Warn, target, fmt, std::forward<Args>(args)...);
}
template <class... Args>
void error(std::string_view target, fmt::format_string<Args...> fmt, Args&&... args) {
    at(Level::Error, target, fmt, std::forward<Args>(args)...);
}

// Collects every record while alive (all levels), then restores the previous sink and level.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<Record> records() const;
    // True when any captured text contains the needle.
    bool contains(std::string_view needle) const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    Sink previous_;
    Level previous_level_;
};

}  // namespace engine::log
