#pragma once
// The update check's reply: the build label of the newest published Windows build.

#include <expected>
#include <string>
#include <string_view>

#include "server_records/json_fwd.hpp"

namespace zorv_server_api {

struct Latest {
    std::string version;  // compared with the client's own label as exact text
    friend bool operator==(const Latest&, const Latest&) = default;
};

bool read_json(json::Reader& in, Latest& out);

std::expected<Latest, std::string> read_latest_json(std::string_view text);

}  // namespace zorv_server_api
