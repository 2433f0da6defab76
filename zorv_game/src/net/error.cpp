/*
 * Puts a NetError into words twice: message() gives the sentence shown to the player, and
 * log_text() gives a line with the technical details. Both visit the same variant with one case
 * per kind and no catch-all, so a new kind needs a case in each.
 */
#include "zorv_game/net/error.hpp"

#include "engine/overload.hpp"

namespace zorv_game::net::client {

std::string NetError::message() const {
    // The cases spell out std::string because std::visit needs one return type from them all, and
    // a bare literal would give a pointer.
    return std::visit(
        engine::Overload{
            [](const Offline&) -> std::string { return "Can't reach the game server."; },
            [](const Server& e) -> std::string { return e.message; },
            [](const SignedOut&) -> std::string { return "Sign in again."; },
            [](const SessionInUse&) -> std::string {
                return "This session is open in another game window. Close that window, then sign in here.";
            },
            [](const SessionUnavailable& e) -> std::string {
                // An empty reason decides first, so a fix given without a reason is not shown.
                if (e.reason.empty()) return "Can't open the saved sign-in on this computer.";
                if (e.fix.empty()) return fmt::format("Can't keep your sign-in on this computer: {}.", e.reason);
                return fmt::format("Can't keep your sign-in on this computer: {}. To fix it, run {} in a terminal, "
                                   "then sign in.",
                                   e.reason, e.fix);
            },
            [](const Unexpected&) -> std::string { return "The game server sent something unexpected."; },
        },
        value);
}

// A server error with status 404, code not_found and message No lobby logs as "404 not_found: No
// lobby", where message() gives only "No lobby".
std::string NetError::log_text() const {
    return std::visit(
        engine::Overload{
            [](const Offline& e) { return fmt::format("offline: {}", e.description); },
            [](const Server& e) { return fmt::format("{} {}: {}", e.status, e.code, e.message); },
            [](const SignedOut&) -> std::string { return "signed out"; },
            [](const SessionInUse&) -> std::string { return "session already open in another window"; },
            [](const SessionUnavailable& e) -> std::string {
                if (e.reason.empty()) return "saved session unavailable";
                return fmt::format("saved session unavailable: {}", e.reason);
            },
            [](const Unexpected& e) { return fmt::format("unexpected answer: {}", e.text); },
        },
        value);
}

}  // namespace zorv_game::net::client
