/*
 * Hands each log record at or above a minimum level to one process-wide sink, or to standard error
 * when none is set. The level is an atomic read without a lock, while the sink is called and
 * replaced under one mutex. Capture swaps in a sink that collects records, and its destructor puts
 * back the previous sink and level.
 */
#include "engine/log.hpp"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

namespace engine::log {
namespace {

std::mutex sink_mutex;
Sink current_sink;  // empty: standard error
std::atomic<Level> threshold{Level::Info};

void to_stderr(const Record& r) {
    // Printing data() as a C string relies on level_name() returning literals, which end in a
    // null.
    std::fprintf(stderr, "%-5s %s: %s\n", level_name(r.level).data(), r.target.c_str(), r.text.c_str());
}

}  // namespace

std::string_view level_name(Level level) {
    switch (level) {
        case Level::Trace: return "TRACE";
        case Level::Debug: return "DEBUG";
        case Level::Info: return "INFO";
        case Level::Warn: return "WARN";
        case Level::Error: return "ERROR";
    }
    return "?";
}

Sink set_sink(Sink sink) {
    std::lock_guard lock(sink_mutex);
    std::swap(current_sink, sink);
    return sink;
}

void set_min_level(Level level) { threshold.store(level); }
Level min_level() { return threshold.load(); }

void write(Level level, std::string_view target, std::string text) {
    if (level < min_level()) return;
    Record record{level, std::string(target), std::move(text)};
    // Held through the sink's call: records arrive one at a time, and a sink must not itself log
    // at a level that passes, or it waits on its own lock.
    std::lock_guard lock(sink_mutex);
    if (current_sink) current_sink(record);
    else to_stderr(record);
}

struct Capture::Shared {
    mutable std::mutex mutex;
    std::vector<Record> records;
};

Capture::Capture() : shared_(std::make_shared<Shared>()), previous_level_(min_level()) {
    // The sink shares ownership of the records rather than pointing at this object.
    previous_ = set_sink([shared = shared_](const Record& r) {
        std::lock_guard lock(shared->mutex);
        shared->records.push_back(r);
    });
    set_min_level(Level::Trace);
}

// Captures that overlap must end in reverse order of creation, as each puts back what it found.
Capture::~Capture() {
    set_sink(std::move(previous_));
    set_min_level(previous_level_);
}

std::vector<Record> Capture::records() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->records;
}

bool Capture::contains(std::string_view needle) const {
    std::lock_guard lock(shared_->mutex);
    for (const auto& r : shared_->records)
        if (r.text.find(needle) != std::string::npos) return true;
    return false;
}

}  // namespace engine::log
