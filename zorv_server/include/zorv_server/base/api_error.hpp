#pragma once
// A refusal as the client reads it: the status, and the error record {code, message} with a
// snake_case code and a sentence a player can read.

#include <string>

namespace zorv_server {

struct ApiError {
    int status = 500;
    std::string code;
    std::string message;
    friend bool operator==(const ApiError&, const ApiError&) = default;

    static ApiError bad_request(std::string message) { return {400, "invalid_request", std::move(message)}; }
    static ApiError unauthorized() { return {401, "unauthorized", "Sign in again."}; }
    static ApiError not_found() { return {404, "not_found", "There is nothing at this address."}; }
    static ApiError internal() { return {500, "internal_error", "The server could not finish this request."}; }
};

}  // namespace zorv_server
