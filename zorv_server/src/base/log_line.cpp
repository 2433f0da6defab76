#include "zorv_server/base/log_line.hpp"

#include <cstdio>

#include <fmt/format.h>

namespace zorv_server {

std::string log_line(const engine::log::Record& record, Time at) {
    return fmt::format("{} {:<5} {}: {}\n", rfc3339(at), engine::log::level_name(record.level), record.target,
                       record.text);
}

void log_to_stderr(engine::log::Level least) {
    engine::log::set_min_level(least);
    // The sink runs under the logger's lock, so lines from many threads never interleave.
    engine::log::set_sink([](const engine::log::Record& record) {
        const std::string line = log_line(record, std::chrono::system_clock::now());
        std::fwrite(line.data(), 1, line.size(), stderr);
    });
}

}  // namespace zorv_server
