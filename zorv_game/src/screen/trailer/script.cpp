/*
 * Reads the trailer script, one step per line, and prints steps back for the log. `parse_script`
 * cuts the text into lines and `parse_step` turns each into a step, into nothing, or into an
 * error, and the first error ends the reading. Clip names may contain a session placeholder, which
 * is filled in before the name is checked as a file name.
 */
#include "zorv_game/screen/trailer/script.hpp"

#include <charconv>
#include <cstdlib>

#include <fmt/format.h>

#include "platform/file_names.hpp"
#include "zorv_game/unicode.hpp"

namespace zorv_game::screen::trailer {
namespace {

using engine::input::ButtonState;

// A whole word as a float: one leading "+" may go before what from_chars reads.
std::optional<float> number(std::string_view word) {
    // from_chars takes a minus but no plus, so "+1.5" is read as 1.5 once the sign is removed.
    // "+-1" must be refused here, or it would pass as -1.
    if (word.starts_with('+')) {
        word.remove_prefix(1);
        if (word.starts_with('-') || word.starts_with('+')) return std::nullopt;
    }
    float value = 0.0f;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // Stopping short of the word's end is a failure too: "1.5x" is not 1.5.
    if (error != std::errc{} || end != word.data() + word.size()) return std::nullopt;
    return value;
}

// Replaces each placeholder: "a{session}b" with session "7" becomes "a7b". The search goes on in
// the original name, so inserted text is not searched again.
std::string replace_session(std::string_view name, std::string_view session) {
    constexpr std::string_view kSession = "{session}";
    std::string out;
    for (std::size_t at = 0;;) {
        const std::size_t found = name.find(kSession, at);
        // With no placeholder left, `found - at` is a huge count, which substr cuts to the end of
        // the name.
        out.append(name.substr(at, found - at));
        if (found == std::string_view::npos) return out;
        out.append(session);
        at = found + kSession.size();
    }
}

// One overload per step type. std::visit needs them all, so a new type without one does not
// compile.
struct Debug {
    std::string operator()(const step::Wait& s) const { return fmt::format("Wait({})", s.seconds); }
    std::string operator()(const step::Click& s) const { return fmt::format("Click(\"{}\")", s.label); }
    std::string operator()(const step::MaybeClick& s) const { return fmt::format("MaybeClick(\"{}\")", s.label); }
    std::string operator()(const step::Hover& s) const { return fmt::format("Hover(\"{}\")", s.label); }
    std::string operator()(const step::Scroll& s) const { return fmt::format("Scroll({})", s.lines); }
    std::string operator()(const step::Pointer& s) const { return fmt::format("Pointer({}, {})", s.x, s.y); }
    std::string operator()(const step::Button& s) const {
        return s.state == ButtonState::Pressed ? "Button(Pressed)" : "Button(Released)";
    }
    std::string operator()(const step::UntilScreen& s) const {
        return fmt::format("UntilScreen(\"{}\", {})", s.name, s.seconds);
    }
    std::string operator()(const step::UntilPhase& s) const {
        return fmt::format("UntilPhase(\"{}\", {})", s.name, s.seconds);
    }
    std::string operator()(const step::Menus& s) const { return fmt::format("Menus({})", s.on); }
    std::string operator()(const step::Record& s) const { return fmt::format("Record(\"{}\")", s.name); }
    std::string operator()(const step::Stop&) const { return "Stop"; }
    std::string operator()(const step::Quit&) const { return "Quit"; }
};

}  // namespace

std::string debug_text(const Step& step) { return std::visit(Debug{}, step); }

// Three outcomes: a step, an empty optional for a line that adds none, or an error for an unknown
// command or condition. A known command with a missing or unreadable argument adds no step and is
// not an error. Words beyond those a command uses are ignored.
std::expected<std::optional<Step>, std::string> parse_step(std::string_view line, std::string_view session) {
    using Result = std::expected<std::optional<Step>, std::string>;
    // A "#" starts a comment anywhere, even inside a word: "wait 2 # pause" leaves "wait 2".
    // Without one, find returns npos and the whole line is kept.
    const std::string_view trimmed = unicode::trim(line.substr(0, line.find('#')));
    const std::vector<std::string_view> words = unicode::words(trimmed);
    if (words.empty()) return std::nullopt;
    const std::string_view first = words[0];
    const auto word = [&](std::size_t i) -> std::optional<std::string_view> {
        if (i < words.size()) return words[i];
        return std::nullopt;
    };
    const auto number_at = [&](std::size_t i) -> std::optional<float> {
        const auto w = word(i);
        return w ? number(*w) : std::nullopt;
    };
    // A label is the single word after the command; later words do not join it.
    const auto label = [&](auto make) -> Result {
        if (const auto w = word(1)) return Step{make(std::string(*w))};
        return std::nullopt;
    };

    if (first == "wait") {
        if (const auto s = number_at(1)) return Step{step::Wait{*s}};
        return std::nullopt;
    }
    if (first == "click") return label([](std::string l) { return step::Click{std::move(l)}; });
    if (first == "click?") return label([](std::string l) { return step::MaybeClick{std::move(l)}; });
    if (first == "hover") return label([](std::string l) { return step::Hover{std::move(l)}; });
    if (first == "scroll") {
        if (const auto s = number_at(1)) return Step{step::Scroll{*s}};
        return std::nullopt;
    }
    if (first == "pointer") {
        const auto x = number_at(1), y = number_at(2);
        if (x && y) return Step{step::Pointer{*x, *y}};
        return std::nullopt;
    }
    if (first == "press") return Step{step::Button{ButtonState::Pressed}};
    if (first == "release") return Step{step::Button{ButtonState::Released}};
    if (first == "until") {
        const auto kind = word(1), name = word(2);
        if (!kind || !name) return std::nullopt;
        // A limit that is missing or not a number becomes 600 seconds.
        const float seconds = number_at(3).value_or(600.0f);
        if (*kind == "screen") return Step{step::UntilScreen{std::string(*name), seconds}};
        if (*kind == "phase") return Step{step::UntilPhase{std::string(*name), seconds}};
        return std::unexpected(fmt::format("unknown trailer condition: {}", trimmed));
    }
    if (first == "menus") {
        // Any word other than "on" turns the menus off.
        if (const auto w = word(1)) return Step{step::Menus{*w == "on"}};
        return std::nullopt;
    }
    if (first == "record") {
        const auto w = word(1);
        if (!w) return std::nullopt;
        // Replaced before the check, so the session text is held to the same rule as the rest of
        // the name.
        std::string name = replace_session(*w, session);
        // The name becomes "{name}.mkv" and "{name}.cues" inside the output folder.
        if (!platform::check_plain_file_name(name, ".cues"))
            return std::unexpected(fmt::format("unsafe trailer clip name: {}", trimmed));
        return Step{step::Record{std::move(name)}};
    }
    if (first == "stop") return Step{step::Stop{}};
    if (first == "quit") return Step{step::Quit{}};
    return std::unexpected(fmt::format("unknown trailer step: {}", trimmed));
}

// Steps keep the order of their lines. Empty text gives an empty list, not an error.
std::expected<std::vector<Step>, std::string> parse_script(std::string_view text, std::string_view session) {
    std::vector<Step> steps;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a newline; the whole rest is then removed, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Only a carriage return directly before a newline is part of the line ending.
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        auto step = parse_step(line, session);
        if (!step) return std::unexpected(std::move(step.error()));
        // The outer test above was for an error; this inner one skips lines that hold no step.
        if (*step) steps.push_back(std::move(**step));
    }
    return steps;
}

// An unset or non-UTF-8 variable gives an empty name, so the placeholder simply vanishes from clip
// names.
std::string session_name() {
    const char* value = std::getenv("ZORV_SESSION");
    if (!value || !unicode::is_utf8(value)) return {};
    return value;
}

}  // namespace zorv_game::screen::trailer
