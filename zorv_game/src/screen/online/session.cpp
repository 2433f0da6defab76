/*
 * Holds the game's online state and runs its requests on a worker thread. send puts a Job into one
 * channel, serve_jobs runs it against the client and puts the Reply into another, and take_replies
 * collects replies in batches, with in_flight counting the jobs still unanswered. The other
 * methods keep the search, lobby and account fields consistent with each other around these
 * requests.
 */
#include "zorv_game/screen/online/session.hpp"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

#include "engine/check.hpp"
#include "zorv_game/net/paths.hpp"

namespace zorv_game::screen::online {

Online::Online(std::shared_ptr<net::client::Client> shared_client, engine::Sender<Job> job_sender,
               engine::Receiver<Reply> reply_receiver)
    : client(std::move(shared_client)),
      jobs(std::move(job_sender)),
      replies(std::make_unique<Replies>(std::move(reply_receiver))) {}

Online::ForTests Online::for_tests(net::client::ClientSettings settings) {
    auto [job_tx, job_rx] = engine::channel<Job>();
    auto [reply_tx, reply_rx] = engine::channel<Reply>();
    return {Online(std::make_shared<net::client::Client>(std::move(settings)), std::move(job_tx), std::move(reply_rx)),
            std::move(job_rx), std::move(reply_tx)};
}

void Online::send(Job job) {
    // Asked before the move, as `job` must not be read after it.
    const bool lobby_job = job.is<Job::CreateLobby>() || job.is<Job::JoinByCode>();
    // A failed send leaves in_flight and lobby_pending alone, so nothing waits for a reply that
    // cannot come.
    if (!jobs.send(std::move(job))) return;
    ++in_flight;
    if (lobby_job) lobby_pending = true;
}

std::vector<Reply> Online::take_replies() {
    std::vector<Reply> batch;
    {
        std::lock_guard lock(replies->mutex);
        batch = replies->receiver.drain();
    }
    // in_flight is unsigned and would wrap below zero; with 1 counted and 2 drained, the min
    // brings it to 0.
    in_flight -= std::min<std::uint64_t>(in_flight, batch.size());
    return batch;
}

double wall_seconds() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    if (since.count() < 0) return 0.0;
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(since);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since - whole);
    return static_cast<double>(whole.count()) + static_cast<double>(nanos.count()) / 1e9;
}

void Online::start_search(std::string playlist_id, std::optional<std::string> squad_id, bool leave_current_lobby) {
    notice.reset();
    // Copied, because the id is moved into the job below.
    search_playlist = playlist_id;
    search.reset();
    search_started = wall_seconds();
    send(Job{Job::Search{std::move(playlist_id), std::move(squad_id), leave_current_lobby}});
}

void Online::stop_search() {
    if (search_playlist) send(Job{Job::CancelSearch{}});
    end_search();
}

void Online::end_search() {
    search_playlist.reset();
    search.reset();
    search_started.reset();
    search_link.reset();
    ai_requested = false;
}

void Online::play_against_ai() {
    // ai_requested blocks a second request until end_search clears it.
    if (!search_playlist || ai_requested) return;
    notice.reset();
    ai_requested = true;
    send(Job{Job::PlayAgainstAi{}});
}

void Online::start_tutorial() {
    if (!profile) return;
    notice.reset();
    tutorial_requested = true;
    send(Job{Job::StartTutorial{}});
}

// The lobby counts only if the profile hosts it or controls a seat. The pointer leads into the
// `lobby` member, so it must not be kept across drop_lobby or follow.
const zorv_server_api::Lobby* Online::current_lobby() const {
    if (!profile || !lobby) return nullptr;
    if (lobby->hostProfileId == profile->id) return &*lobby;
    const bool seated = std::any_of(lobby->seats.begin(), lobby->seats.end(), [&](const auto& seat) {
        return seat.controllerProfileId == profile->id;
    });
    return seated ? &*lobby : nullptr;
}

void Online::drop_lobby(title::Screen& page, std::string notice_text) {
    notice = std::move(notice_text);
    lobby_link.reset();
    lobby.reset();
    lobby_pending = false;
    // A match with its own link does not depend on the lobby, so its page stays open;
    // start_or_resync gives lobby matches no such link.
    if (page == title::Screen::Lobby || (page == title::Screen::Online && !match_link)) page = title::Screen::Title;
}

void Online::follow(zorv_server_api::Lobby record) {
    // An update of the same lobby keeps the running link; another id or a missing link opens a new
    // one.
    if (!lobby || lobby->id != record.id || !lobby_link) {
        lobby_link = net::live::LiveLink::follow(client, net::client::paths::lobby_live(record.id), link_timing);
    }
    lobby = std::move(record);
}

void Online::forget_account() {
    account_id.reset();
    profile.reset();
    hangar.reset();
    saved_squad.reset();
    purchase.reset();
}

void serve_jobs(std::shared_ptr<net::client::Client> client, engine::Receiver<Job> jobs, engine::Sender<Reply> replies) {
    // Jobs run one at a time in the order received. The loop ends when recv yields nothing or a
    // reply cannot be delivered.
    while (auto job = jobs.recv()) {
        if (!replies.send(run_job(*client, std::move(*job)))) break;
    }
}

Online start_online_worker(net::client::ClientSettings settings) {
    auto client = std::make_shared<net::client::Client>(std::move(settings));
    auto [job_tx, job_rx] = engine::channel<Job>();
    auto [reply_tx, reply_rx] = engine::channel<Reply>();
    try {
        // Nothing joins the detached thread, so it holds its own shared_ptr to the client, which
        // may then outlive the Online.
        std::thread(serve_jobs, client, std::move(job_rx), std::move(reply_tx)).detach();
    } catch (const std::system_error&) {
        engine::fail("the online worker could not start");
    }
    return Online(std::move(client), std::move(job_tx), std::move(reply_rx));
}

Online start_online_worker() { return start_online_worker(net::client::settings_from_environment()); }

}  // namespace zorv_game::screen::online
