/*
 * Plays a demonstration match behind the menu pages and replaces it with a new one when it ends.
 * follow is called with the elapsed time and decides when build must make the next State. Every
 * random choice derives from one counter in Demo, which lets next_board tell the coming map and
 * size without changing anything.
 */
#include "zorv_game/screen/match/demo.hpp"

#include <chrono>

#include "zorv_game/screen/core/device.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::demo {

// Starts the counter from the clock, so each run of the game shows other matches. A clock before
// the epoch gives 0.
Demo Demo::at_start_up() {
    Demo demo;
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
    demo.counter = nanos > 0 ? static_cast<std::uint64_t>(nanos) : 0;
    demo.switched_on = device::Device::load().autoplay_on_home_screen;
    return demo;
}

// Unlike the rules' generator the mixed value is fed back as the next state.
std::uint64_t draw(std::uint64_t& state) {
    state = rules::SplitMix64{state}.next();
    return state;
}

// Names that are not known kinds are skipped, and repeated names stay, which makes their kind more
// likely. The fallback keeps the list from being empty, as build takes a remainder by its size.
std::vector<rules::Kind> kinds_to_draw(std::span<const std::string> hangar_names) {
    std::vector<rules::Kind> kinds;
    for (const std::string& name : hangar_names)
        if (const auto kind = zorv_rules::wire::bot_kind(name)) kinds.push_back(*kind);
    if (kinds.empty()) kinds = {rules::Kind{0}, rules::Kind{1}, rules::Kind{2}};
    return kinds;
}

bool shows_demonstration(title::Screen page) {
    return page == title::Screen::Title || page == title::Screen::SignIn || page == title::Screen::JoinLobby ||
           page == title::Screen::Settings;
}

namespace {

// The board's map (drawn from `random` unless the setup names one) and size.
NextBoard drawn_board(std::uint64_t& random, const std::optional<trailer::DemoSetup>& setup) {
    // A named map uses up no draw, so the robots and the seed that follow differ from those of a
    // drawn map.
    const rules::Map map = setup && setup->map ? *setup->map : static_cast<rules::Map>(draw(random) % 4);
    return {map, setup ? setup->columns : std::int8_t{8}, setup ? setup->rows : std::int8_t{8}};
}

}  // namespace

// Works on a copy of the next counter value. It agrees with build as long as both call drawn_board
// before any other draw.
NextBoard next_board(const Demo& demo, const std::optional<trailer::DemoSetup>& setup) {
    std::uint64_t random = demo.counter + 1;
    return drawn_board(random, setup);
}

State build(Demo& demo, std::uint32_t previous_number, std::span<const std::string> hangar_names,
            const std::optional<trailer::DemoSetup>& setup) {
    demo.counter += 1;
    std::uint64_t random = demo.counter;
    const NextBoard next = drawn_board(random, setup);
    const rules::Map map = next.map;
    const std::size_t squads = setup ? setup->squads : 2;
    const std::vector<rules::Kind> kinds = kinds_to_draw(hangar_names);
    std::vector<std::array<rules::Kind, 3>> robots(squads);
    // Each robot is drawn independently, so a squad can hold the same kind twice.
    for (auto& squad : robots)
        for (rules::Kind& kind : squad) kind = kinds[draw(random) % kinds.size()];
    const rules::Mode mode = setup ? setup->mode : rules::Mode::Elimination;
    rules::Settings settings = rules::Settings::defaults(mode, squads);
    if (setup) {
        settings.respawns = setup->respawns;
        if (setup->score) settings.score_to_win = setup->score;
    }
    Seats everyone;
    for (std::size_t t = 0; t < squads && t < everyone.flags.size(); ++t) everyone.flags[t] = true;
    State state = State::new_match(previous_number + 1, everyone);
    zorv_rules::wire::BoardChoices board;
    board.creatures = {true, true, true};
    board.stream = rules::StreamChoice::Disabled;
    board.terrain = rules::TerrainAmount::Heavy;
    const std::int8_t columns = next.columns, rows = next.rows;
    // Drawn after the map and the robots. Changing the order of draws changes every board that
    // follows from a given counter.
    const std::uint64_t seed = draw(random);
    rules::Match m = rules::Match::generate(map, columns, rows, seed, squads, settings, board);
    state.match = rules::Match::with_mode(rules::Match::with_squads(std::move(m), robots), mode);
    state.default_kind();
    demo.match_number = state.number;
    demo.ended_for = 0.0f;
    return state;
}

void follow(Demo& demo, State& state, title::Screen page, float seconds, std::span<const std::string> hangar_names,
            const std::optional<trailer::DemoSetup>& setup) {
    // Forgetting the match number means that coming back to a menu page builds a new match at
    // once.
    if (!demo.switched_on || !shows_demonstration(page)) {
        demo.match_number.reset();
        return;
    }
    if (demo.match_number == state.number) {
        const rules::Phase phase = state.match.phase;
        // Without a setup the first upgrade phase already counts as the end, while a setup plays
        // until the match is finished.
        const bool ended = phase == rules::Phase::Finished || (!setup && phase == rules::Phase::Upgrade);
        // The restart clock does not run while a volley, gale or round end is still set.
        if (!ended || state.volley || state.gale || state.round_end) return;
        demo.ended_for += seconds;
        if (demo.ended_for < RESTART_SECONDS) return;
    }
    state = build(demo, state.number, hangar_names, setup);
}

}  // namespace zorv_game::screen::demo
