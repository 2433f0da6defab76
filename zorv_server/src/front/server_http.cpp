// The steps of one request between the wire and the handler: the route, the body's type, the
// sign-in limit, the caller, the transaction and where the handler runs.

#include "front/server_front.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>

#include <sys/resource.h>
#include <unistd.h>

#include "account_records/auth.hpp"
#include <fmt/format.h>

#include "engine/log.hpp"

namespace zorv_server::front {

namespace {

// A busy database is tried this many more times before the client is told to come back.
constexpr int kBusyRetries = 3;

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool carries_body(std::string_view method) { return method == "POST" || method == "PUT" || method == "PATCH"; }

store::Mode mode_of(std::string_view method) {
    return method == "GET" || method == "HEAD" ? store::Mode::Read : store::Mode::Write;
}

Response run_call(Front& front, const Route& route, const std::vector<std::string>& params, const Request& request) {
    for (int attempt = 0;; ++attempt) {
        try {
            const store::Mode mode = route.reads_only ? store::Mode::Read : mode_of(request.method);
            Call call(request, params, *front.store, *front.clock, mode);
            call.runner = front.runner;
            call.matchmaker = front.matchmaker;
            call.hub = &front.hub;
            call.code_tries = &front.code_tries;
            call.refusals = &front.refusals;
            call.sign_ups = &front.sign_ups;
            call.match_starts = &front.matches;
            if (front.runner) call.relay = &front.runner->relay();
            if (route.auth == Auth::Player) {
                // A writer's token is read beforehand, so the write lock is held for the write alone.
                const auto check = [&](store::Tx& tx) {
                    return authenticate(tx, request.authorization, front.clock->now());
                };
                if (auto known = remembered_caller(*front.store, request.authorization, front.clock->now())) {
                    call.caller = std::move(*known);
                } else {
                    auto caller = mode == store::Mode::Write ? call.read(check) : check(call.tx());
                    if (!caller) return error_reply(caller.error());
                    call.caller = std::move(*caller);
                }
            }
            Reply reply = route.handler(call);
            if (!reply) return error_reply(reply.error());
            if (call.began()) call.commit();
            call.run_after_commit();
            return std::move(*reply);
        } catch (const store::Busy&) {
            if (attempt >= kBusyRetries) {
                engine::log::warn(kLogTarget, "{} {} {} gave up on a busy database", request.peer, request.method,
                                  route.pattern);
                return error_reply(server_busy());
            }
        } catch (const std::exception& e) {
            engine::log::error(kLogTarget, "{} {} {} failed: {}", request.peer, request.method, route.pattern, e.what());
            return error_reply(ApiError::internal());
        } catch (...) {
            engine::log::error(kLogTarget, "{} {} {} failed with an unknown exception", request.peer, request.method,
                               route.pattern);
            return error_reply(ApiError::internal());
        }
    }
}

// Runs `work` on `pool` and resumes the request on its own strand with the reply.
// GCC 12 may destroy a temporary of a co_await expression twice, so nothing with a destructor
// is made inside one here: the initiation holds only a reference, and `work` comes by name.
template <class F>
awaitable<Response> on_pool(asio::thread_pool& pool, F work) {
    const auto initiation = [&pool](auto handler, F job) {
        asio::post(pool, [handler = std::move(handler), job = std::move(job)]() mutable {
            Response response = job();
            const auto strand = asio::get_associated_executor(handler);
            asio::post(strand, [handler = std::move(handler), response = std::move(response)]() mutable {
                std::move(handler)(std::move(response));
            });
        });
    };
    co_return co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(Response)>(initiation,
                                                                                             asio::use_awaitable, work);
}

// A hash's job on the pool: the work, then the request resumed on its own strand with the reply,
// or with none when the pool had no room for it.
template <class Handler, class F>
struct HashJob {
    Handler handler;
    F work;
    void operator()() { finish(std::optional<Response>(work())); }
    void finish(std::optional<Response> response) {
        const auto strand = asio::get_associated_executor(handler);
        asio::post(strand, [handler = std::move(handler), response = std::move(response)]() mutable {
            std::move(handler)(std::move(response));
        });
    }
};

// Runs `work` on the hashing pool, queued under the client's address key; none, at once, when
// the queue has no room for it. Made as on_pool is, for the same reason.
template <class F>
awaitable<std::optional<Response>> on_hashing(HashingPool& pool, const std::string& key, F work) {
    const auto initiation = [&pool, &key](auto handler, F job) {
        HashJob<decltype(handler), F> run{std::move(handler), std::move(job)};
        if (!pool.submit(key, std::move(run))) run.finish(std::nullopt);
    };
    co_return co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(std::optional<Response>)>(
        initiation, asio::use_awaitable, work);
}

}  // namespace

HashingPool::HashingPool(unsigned threads, std::size_t queue, std::size_t per_address, int nice)
    : queue_(queue, per_address) {
    for (unsigned i = 0; i < std::max(threads, 1u); ++i) threads_.emplace_back([this, nice] { work(nice); });
}

HashingPool::~HashingPool() { join(); }

std::size_t HashingPool::queued() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void HashingPool::join() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    ready_.notify_all();
    for (auto& thread : threads_)
        if (thread.joinable()) thread.join();
}

void HashingPool::work(int nice) {
    // The scheduler runs the hashes after the request threads, so a flood of password checks
    // costs other password checks, not the matches; on Linux a thread has a nice value of its own.
    if (nice != 0 && ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), nice) != 0)
        engine::log::warn(kLogTarget, "the hashing threads keep the default priority");
    for (;;) {
        std::optional<Job> job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return closing_ || !queue_.empty(); });
            job = queue_.pop();
            if (!job) return;  // closing, and nothing left
        }
        (*job)();
    }
}

Response error_reply(const ApiError& error) {
    Response response = Response::json(auth_api::Error{error.code, error.message}.json(), error.status);
    if (error.status == 401) response.headers.emplace_back("WWW-Authenticate", "Bearer");
    return response;
}

ApiError server_busy() { return {503, "server_busy", "The server is busy; try again in a moment."}; }

bool is_json(std::string_view content_type) {
    const auto end = content_type.find(';');
    std::string_view type = content_type.substr(0, end);
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
    while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.remove_prefix(1);
    return iequals(type, "application/json");
}

awaitable<Answer> answer(Front& front, const Request& request) {
    auto found = match_route(front.routes, request.method, request.path);
    if (!found) co_return Answer{error_reply(found.error()), "-"};
    const Route& route = *found->route;
    Answer out{{}, route.pattern};
    if (carries_body(request.method) && !request.body.empty() && !is_json(request.content_type)) {
        out.response = error_reply({415, "unsupported_media_type", "Send the request body as application/json."});
        co_return out;
    }
    // Only the sign-in routes count by address, so only they pay for the key.
    const std::string key = route.sign_in_limit || route.lane == Lane::Hashing ? address_key(request.peer) : "";
    if (route.sign_in_limit) {
        if (const auto wait = front.sign_in.take(key, front.clock->now())) {
            front.refusals.note(request.peer, fmt::format("{} {}: too many sign-in tries", request.method, route.pattern));
            out.response = error_reply({429, "too_many_requests", "Too many sign-in attempts; wait a moment."});
            out.response.headers.emplace_back("Retry-After", std::to_string(*wait));
            co_return out;
        }
    }
    if (route.lane == Lane::Hashing && front.hashing) {
        const std::vector<std::string>& params = found->params;
        const auto work = [&front, &route, &request, &params] { return run_call(front, route, params, request); };
        auto hashed = co_await on_hashing(*front.hashing, key, work);
        if (hashed) {
            out.response = std::move(*hashed);
        } else {
            front.refusals.note(request.peer,
                                fmt::format("{} {}: the password checks queued are full", request.method, route.pattern));
            out.response = error_reply(server_busy());
            out.response.headers.emplace_back("Retry-After", "1");
        }
        co_return out;
    }
    const bool locks =
        route.lane == Lane::Writing || (!route.reads_only && mode_of(request.method) == store::Mode::Write);
    asio::thread_pool* pool = route.lane != Lane::Hashing && locks && front.writing ? &*front.writing : nullptr;
    if (pool != nullptr) {
        const std::vector<std::string>& params = found->params;
        const auto work = [&front, &route, &request, &params] { return run_call(front, route, params, request); };
        out.response = co_await on_pool(*pool, work);
    } else {
        out.response = run_call(front, route, found->params, request);
    }
    co_return out;
}

void log_request(std::string_view peer, std::string_view method, std::string_view route, int status,
                 std::chrono::steady_clock::time_point started) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    engine::log::debug(kLogTarget, "{} {} {} {} {} ms", peer, method, route, status, ms);
}

}  // namespace zorv_server::front
