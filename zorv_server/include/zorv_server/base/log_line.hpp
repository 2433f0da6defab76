#pragma once
// The server's log as an operator reads it: one line a record, its UTC time first.

#include <string>

#include "engine/log.hpp"
#include "zorv_server/base/clock.hpp"

namespace zorv_server {

// "2026-12-16T22:59:30.123Z INFO  zorv_server::http: 127.0.0.1 GET /v1/app/hangar 200 3 ms",
// with the newline.
std::string log_line(const engine::log::Record& record, Time at);

// Every record from now on goes to standard error as a log_line stamped with the system
// clock's time, when it weighs at least `least`.
void log_to_stderr(engine::log::Level least);

}  // namespace zorv_server
