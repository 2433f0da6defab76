#pragma once
// The trailer script: one step a line, "#" starts a comment. The director runs the steps.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/input.hpp"

namespace zorv_game::screen::trailer {

namespace step {
struct Wait {
    float seconds = 0.0f;
    friend bool operator==(const Wait&, const Wait&) = default;
};
struct Click {
    std::string label;
    friend bool operator==(const Click&, const Click&) = default;
};
struct MaybeClick {
    std::string label;
    friend bool operator==(const MaybeClick&, const MaybeClick&) = default;
};
struct Hover {
    std::string label;
    friend bool operator==(const Hover&, const Hover&) = default;
};
struct Scroll {
    float lines = 0.0f;
    friend bool operator==(const Scroll&, const Scroll&) = default;
};
// Logical window px.
struct Pointer {
    float x = 0.0f, y = 0.0f;
    friend bool operator==(const Pointer&, const Pointer&) = default;
};
struct Button {
    engine::input::ButtonState state = engine::input::ButtonState::Pressed;
    friend bool operator==(const Button&, const Button&) = default;
};
struct UntilScreen {
    std::string name;
    float seconds = 600.0f;
    friend bool operator==(const UntilScreen&, const UntilScreen&) = default;
};
struct UntilPhase {
    std::string name;
    float seconds = 600.0f;
    friend bool operator==(const UntilPhase&, const UntilPhase&) = default;
};
struct Menus {
    bool on = true;
    friend bool operator==(const Menus&, const Menus&) = default;
};
struct Record {
    std::string name;
    friend bool operator==(const Record&, const Record&) = default;
};
struct Stop {
    friend bool operator==(const Stop&, const Stop&) = default;
};
struct Quit {
    friend bool operator==(const Quit&, const Quit&) = default;
};
}  // namespace step

using Step = std::variant<step::Wait, step::Click, step::MaybeClick, step::Hover, step::Scroll, step::Pointer,
                          step::Button, step::UntilScreen, step::UntilPhase, step::Menus, step::Record, step::Stop,
                          step::Quit>;

// The variant name, then the payload in parentheses, ", " between values, texts in double
// quotes and floats in their shortest exact form: `Click("SearchForMatch")`, `Wait(0.5)`.
std::string debug_text(const Step& step);

// The line's step, none for a line without one (blank, comment, or a known word missing an
// argument). An unknown step word or `until` kind is the error sentence, quoting the line.
// "{session}" in a clip name becomes `session`; a clip name that is then no plain file name
// is an error too, since it names the files written.
std::expected<std::optional<Step>, std::string> parse_step(std::string_view line, std::string_view session);

// Every line's step in order; the first line's error stops the reading.
std::expected<std::vector<Step>, std::string> parse_script(std::string_view text, std::string_view session);

// ZORV_SESSION when it is set and UTF-8, else empty.
std::string session_name();

}  // namespace zorv_game::screen::trailer
