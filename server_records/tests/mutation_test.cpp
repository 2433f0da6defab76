// Seeded random mutations of valid records through every reader: never a crash, every failure
// one positioned sentence, and whatever reads writes back to a text that reads the same.

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "samples.hpp"
#include "server_records/live.hpp"
#include "server_records/playlist.hpp"

namespace zorv_server_api {
namespace {

// What one reader made of one text, with the record type left out so that readers of different
// types fit in one list.
struct Outcome {
    bool read = false;
    std::string error;
    // Stays true when the read fails or the type has no serialize member, so it says something
    // only when read is true.
    bool round_trips = true;
};

// Compares the two records and not the texts, because a mutated text may still read while its
// spacing or key order differs from what the writer gives.
template <class T>
Outcome try_read(std::string_view text) {
    Outcome o;
    auto got = json::read<T>(text);
    if (!got) {
        o.error = got.error();
        return o;
    }
    o.read = true;
    // For a type without a serialize member this branch is dropped at compile time, and only the
    // read itself is tested.
    if constexpr (requires(const T& t, std::string& s) { t.serialize(s); }) {
        const std::string again = json::write(*got);
        auto back = json::read<T>(again);
        o.round_trips = back.has_value() && *back == *got;
    }
    return o;
}

using ReaderFn = std::function<Outcome(std::string_view)>;

const std::vector<ReaderFn>& readers() {
    static const std::vector<ReaderFn> all = {
        try_read<MatchState>, try_read<Match>,       try_read<MatchCommand>, try_read<MatchCommandResult>,
        try_read<LiveEvent>,  try_read<Lobby>,       try_read<LobbyList>,    try_read<PlaylistList>,
        try_read<Robot>,      try_read<CommandSlot>, try_read<Position>,     try_read<ModeSettingsFile>,
    };
    return all;
}

std::vector<std::string> seeds() {
    const std::string state = json::write(samples::full_state());
    return {
        state,
        samples::match_with_seat_text(),
        R"({"type":"match_command","command":)" + samples::kOrderCommand + R"(,"state":)" + state + R"(,"version":4})",
        R"({"type":"lobby","lobby":)" + samples::kLobbyWithSquad + "}",
        R"({"lobbies":[)" + samples::kLobbyWithSquad + R"(],"nextPageToken":"n\u00e9\ud83e\udd16"})",
        samples::kPlaylistList,
    };
}

TEST(Mutation, ReadersNeverCrashAndReadsRoundTrip) {
    // The last three bytes are a control character, 0xff, which UTF-8 never uses, and 0xc3, a lead
    // byte that needs another byte after it.
    static const char kBytes[] = "{}[],:\"\\ntfu0-.eE1 \t\n\x7f\xff\xc3";
    // "{message} at line L column C", both numbers plain digits.
    const auto positioned = [](const std::string& e) {
        const std::size_t line = e.rfind(" at line ");
        const std::size_t column = e.rfind(" column ");
        if (line == std::string::npos || line == 0 || column == std::string::npos || column < line) return false;
        const std::string l = e.substr(line + 9, column - line - 9);
        const std::string c = e.substr(column + 8);
        const auto digits = [](const std::string& t) {
            return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
        };
        return digits(l) && digits(c);
    };
    // The fixed seed repeats the same mutations on every run with the same standard library. An
    // added or moved pick changes all the mutations after it.
    std::mt19937 rng(20261215);
    // Gives 0 to n - 1, so n must be at least 1. The edit loop therefore stops once an erase has
    // emptied the text.
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    std::size_t reads = 0;
    std::size_t failures = 0;
    for (const std::string& seed : seeds()) {
        for (const auto& reader : readers()) {
            // The unedited seed goes to every reader, most of which are for another record;
            // refusing it is fine, but whatever reads must round-trip.
            const Outcome plain = reader(seed);
            if (plain.read) {
                EXPECT_TRUE(plain.round_trips) << seed;
            }
        }
        for (int round = 0; round < 1500; ++round) {
            std::string text = seed;
            const int edits = 1 + static_cast<int>(pick(3));
            for (int e = 0; e < edits && !text.empty(); ++e) {
                const std::size_t at = pick(text.size());
                switch (pick(4)) {
                case 0: text[at] = kBytes[pick(sizeof kBytes - 1)]; break;
                case 1: text.erase(at, 1 + pick(8)); break;
                case 2: text.insert(at, 1, kBytes[pick(sizeof kBytes - 1)]); break;
                default: {
                    const std::size_t from = pick(text.size());
                    // substr makes a copy first, so the text can take in a piece of itself, which
                    // yields repeated keys and doubled brackets.
                    text.insert(at, text.substr(from, 1 + pick(40)));
                }
                }
            }
            for (const auto& reader : readers()) {
                const Outcome o = reader(text);
                if (o.read) {
                    ++reads;
                    EXPECT_TRUE(o.round_trips) << text;
                } else {
                    ++failures;
                    EXPECT_TRUE(positioned(o.error)) << o.error;
                }
            }
        }
    }
    // The mutations reach both outcomes.
    EXPECT_GT(reads, 100u);
    // Six seeds, 1500 rounds and 12 readers give 108,000 outcomes, so both floors are low; they
    // only catch a run in which one outcome has all but vanished.
    EXPECT_GT(failures, 1000u);
}

}  // namespace
}  // namespace zorv_server_api
