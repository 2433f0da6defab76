#pragma once
// One HTTP request as the handlers see it, and the reply they give back. The front fills the
// request from the wire and writes the reply; handlers never see a socket.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorv_server {

struct Request {
    std::string method;        // as sent, upper case for every method the routes know
    std::string target;        // raw path and query
    std::string path;          // the target before '?'
    std::string query;         // the target after '?', without it
    std::string content_type;  // empty when absent
    std::string authorization; // empty when absent
    std::string body;
    std::string peer;          // the remote address, for the per-address limits

    // The value of `name` in the query, percent-decoding left to the caller; none when absent.
    std::optional<std::string> query_value(std::string_view name) const;
};

struct Response {
    int status = 200;
    std::string body;  // JSON, or empty for a blank reply
    std::vector<std::pair<std::string, std::string>> headers;

    // A record written by its own writer.
    static Response json(std::string body, int status = 200) { return {status, std::move(body), {}}; }
    static Response blank(int status = 204) { return {status, {}, {}}; }
};

}  // namespace zorv_server
