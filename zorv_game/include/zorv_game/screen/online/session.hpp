#pragma once
// The online session: the one way any screen reaches the game server. Screens queue jobs;
// one worker thread performs them in order on the shared client and answers each with one
// reply, which the per-frame synchronisation drains.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/channel.hpp"
#include "zorv_game/net/client.hpp"
#include "zorv_game/net/live.hpp"
#include "zorv_game/screen/online/job.hpp"
#include "zorv_game/screen/core/screen.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_game::screen::online {

struct Online {
    std::shared_ptr<net::client::Client> client;
    engine::Sender<Job> jobs;
    struct Replies {
        explicit Replies(engine::Receiver<Reply> r) : receiver(std::move(r)) {}
        std::mutex mutex;
        engine::Receiver<Reply> receiver;
    };
    std::unique_ptr<Replies> replies;
    // Accepted jobs whose replies were not drained yet.
    std::uint64_t in_flight = 0;

    std::optional<std::string> account_id;
    std::optional<zorv_server_api::Profile> profile;
    std::optional<zorv_server_api::Hangar> hangar;
    std::optional<std::vector<zorv_server_api::Playlist>> playlists;
    std::optional<zorv_server_api::Lobby> lobby;
    std::optional<std::string> search_playlist;  // a search is active exactly while set
    std::optional<double> search_started;        // wall-clock seconds since 1970
    std::optional<zorv_server_api::MatchmakingSearch> search;
    std::optional<std::string> newer_build;
    std::optional<std::string> saved_squad;
    std::optional<std::pair<std::string, std::int32_t>> purchase;  // bot bought, coins before
    std::optional<std::string> notice;
    // Replacing or clearing a link drops it, and dropping stops it.
    std::optional<net::live::LiveLink> lobby_link;
    std::optional<net::live::LiveLink> match_link;
    std::optional<net::live::LiveLink> search_link;
    bool started = false;
    bool resumed = false;
    bool ai_requested = false;
    bool tutorial_requested = false;
    bool lobby_pending = false;
    zorv_rules::rules::Map last_map{};
    // The links' intervals; tests shorten them.
    net::live::LiveTiming link_timing{};
    // Where "version.txt" is read; none: beside the program. Tests point it at their folder.
    std::optional<std::filesystem::path> bundle_folder{};

    Online(std::shared_ptr<net::client::Client> client, engine::Sender<Job> jobs, engine::Receiver<Reply> replies);

    // For the screens' tests: no worker and no network; the test holds the job receiver and
    // the reply sender.
    struct ForTests;
    static ForTests for_tests(net::client::ClientSettings settings = {});

    // Queues the job; a refused one (the worker is gone) changes nothing.
    void send(Job job);
    // Every reply waiting, in order; `in_flight` goes down by their number, never below 0.
    std::vector<Reply> take_replies();
    void start_search(std::string playlist_id, std::optional<std::string> squad_id, bool leave_current_lobby);
    void stop_search();
    void end_search();
    // At most once per search.
    void play_against_ai();
    void start_tutorial();
    // The stored lobby when the signed-in profile hosts it or controls one of its seats.
    const zorv_server_api::Lobby* current_lobby() const;
    void drop_lobby(title::Screen& page, std::string notice_text);
    // Keeps the lobby, and the running link when it follows the same lobby.
    void follow(zorv_server_api::Lobby record);
    void forget_account();
};

struct Online::ForTests {
    Online online;
    engine::Receiver<Job> jobs;
    engine::Sender<Reply> replies;
};

// Wall-clock seconds since 1970 with their fraction; 0.0 before 1970.
double wall_seconds();

// The worker's loop: one job at a time, in order, each answered once. Ends when the job
// channel is closed or the reply receiver is gone.
void serve_jobs(std::shared_ptr<net::client::Client> client, engine::Receiver<Job> jobs, engine::Sender<Reply> replies);

// The client from the environment (or the given settings), both channels and the worker,
// whose thread is released at once.
Online start_online_worker();
Online start_online_worker(net::client::ClientSettings settings);

}  // namespace zorv_game::screen::online
