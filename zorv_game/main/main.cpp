// Program entry of the ZORV client: the game window, or with --headless the demonstration match
// between computer squads played without a window and logged round by round (for CI). With
// --seed the board seed is given and every step's state digest goes to standard output, so two
// builds can be compared state for state.
#include <array>
#include <chrono>
#include <cstdint>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log.hpp"
#include "platform/console.hpp"
#include "platform/system_roots.hpp"
#include "zorv_game/program.hpp"
#include "zorv_rules/ai.hpp"
#include "zorv_rules/ai/fallback.hpp"
#include "zorv_rules/rules.hpp"
#include "zorv_rules/wire.hpp"

namespace {

using namespace zorv_rules::rules;
namespace fallback = zorv_rules::ai::fallback;

// Everything but the seed is fixed here, so the seed is what sets one demonstration match apart
// from another. The squads field kinds 0 to 2 and 3 to 5.
Match demonstration_match(std::uint64_t seed) {
    const Settings settings = Settings::defaults(Mode::Elimination, 2);
    Match m = Match::generate(Map::EvergreenForest, 10, 10, seed, 2, settings, zorv_rules::wire::BoardChoices{});
    const std::vector<std::array<Kind, 3>> squads{{Kind{0}, Kind{1}, Kind{2}}, {Kind{3}, Kind{4}, Kind{5}}};
    return Match::with_mode(Match::with_squads(std::move(m), squads), Mode::Elimination);
}

// One decision or resolution step, applied through the same commands as a player's.
bool step(Match& m) {
    switch (m.phase) {
        case Phase::Deploy:
        case Phase::Command:
            if (const auto p = fallback::placement(m)) return p->move().apply(m);
            // Deploy accepts nothing but placements, so having none to make stops the run. In
            // Command the same lack falls through to an order and, failing that, a pass.
            if (m.phase == Phase::Deploy) return false;
            if (const auto d = fallback::order(m)) return d->move().apply(m);
            return zorv_rules::ai::Move{zorv_rules::ai::Move::Pass{}}.apply(m);
        case Phase::AwaitAct:
            // No player input is awaited: the step itself opens the resolution from its start, and
            // each following step resolves one piece.
            m.phase = Phase::Resolving;
            m.resolution = 0;
            return true;
        case Phase::Resolving:
            m.resolve_next();
            // resolve_next changes the phase itself, so this holds only on the step that ends the
            // resolution and logs once for it.
            if (m.phase != Phase::Resolving)
                engine::log::info("zorv", "round {} resolved; scores {}-{}", m.round, m.scores.at(0), m.scores.at(1));
            return true;
        case Phase::Upgrade:
            // Each squad buys until the fallback proposes nothing more. A refused purchase ends
            // the run rather than asking again, and the next round starts only after the last
            // squad is done.
            for (const Team squad : m.turns)
                while (const auto u = fallback::upgrade(m, squad))
                    if (!m.upgrade(u->first, u->second)) return false;
            m.next_round();
            return true;
        case Phase::Finished: return false;
    }
    return false;
}

// FNV-1a over the state's wire form.
std::uint64_t state_digest(const Match& m) {
    std::string json;
    zorv_rules::wire::to_state(m).serialize(json);
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    // The cast keeps the digest equal across platforms: where char is signed, byte 0xC3 would
    // otherwise widen to 0xFFFFFFFFFFFFFFC3 and alter the upper bits too.
    for (const char c : json) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    return hash;
}

int headless(std::optional<std::uint64_t> given_seed) {
    // Without a given seed the clock supplies one; logging it lets the same board be asked for
    // again with --seed.
    const auto seed = given_seed.value_or(
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    engine::log::info("zorv", "demonstration match between computer squads, board seed {}", seed);
    Match m = demonstration_match(seed);
    // The cap bounds a match that never finishes. The loop also ends when step returns false, for
    // a finished match and a stuck one alike, so the phase is checked afterwards.
    for (int steps = 0; steps < 20000 && step(m); ++steps) {
        if (given_seed) std::printf("step %d %s %016llx\n", steps, std::string(debug_name(m.phase)).c_str(),
                                    static_cast<unsigned long long>(state_digest(m)));
    }
    if (m.phase != Phase::Finished) {
        engine::log::error("zorv", "the demonstration match stopped in phase {}", debug_name(m.phase));
        return 1;
    }
    if (m.winner)
        engine::log::info("zorv", "squad {} won in round {} ({})", *m.winner + 1, m.round, debug_name(*m.ending));
    else
        engine::log::info("zorv", "no squad won; the match ended in round {} ({})", m.round, debug_name(*m.ending));
    return 0;
}

std::optional<std::uint64_t> seed_of(std::string_view text) {
    std::uint64_t seed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
    // from_chars stops at the first character it cannot use, so "12x" parses as 12 and only the
    // end check rejects it. "-1" and values above 64 bits fail through the error code.
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return seed;
}

}  // namespace

int main(int argc, char** argv) {
    platform::skip_openssl_config();
    if (argc == 1) return zorv_game::run_windowed();
    platform::use_parent_console();
    if (argc == 2 && std::string_view(argv[1]) == "--headless") return headless(std::nullopt);
    if (argc == 4 && std::string_view(argv[1]) == "--headless" && std::string_view(argv[2]) == "--seed") {
        // An unreadable seed falls through to the usage text and status 2, distinct from 1 for a
        // match that stopped early.
        if (const auto seed = seed_of(argv[3])) return headless(seed);
    }
    std::fputs("usage: zorv [--headless [--seed N]]\n", stderr);
    return 2;
}
