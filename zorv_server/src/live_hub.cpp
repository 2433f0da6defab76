#include "zorv_server/live.hpp"

namespace zorv_server::live {

std::uint64_t Hub::subscribe(std::string channel, std::shared_ptr<Subscriber> subscriber) {
    std::uint64_t handle = 0;
    std::function<void(std::string_view)> hook;
    const std::string name = channel;
    {
        std::lock_guard lock(mutex_);
        handle = next_++;
        entries_.emplace(handle, Entry{std::move(channel), std::move(subscriber)});
        hook = joined_;
    }
    if (hook) hook(name);
    return handle;
}

void Hub::on_subscribe(std::function<void(std::string_view channel)> hook) {
    std::lock_guard lock(mutex_);
    joined_ = std::move(hook);
}

void Hub::unsubscribe(std::uint64_t handle) {
    std::shared_ptr<Subscriber> gone;
    {
        std::lock_guard lock(mutex_);
        const auto found = entries_.find(handle);
        if (found == entries_.end()) return;
        gone = std::move(found->second.subscriber);
        entries_.erase(found);
    }
    // `gone` dies outside the lock: a subscriber's last owner may be what calls back in.
}

std::size_t Hub::publish(std::string_view channel, const std::string& text) {
    std::vector<std::shared_ptr<Subscriber>> targets;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [handle, entry] : entries_)
            if (entry.channel == channel) targets.push_back(entry.subscriber);
    }
    // Sends run outside the lock so a subscriber may subscribe or unsubscribe from within.
    for (const auto& target : targets)
        if (target->send) target->send(text);
    return targets.size();
}

std::size_t Hub::links() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

}  // namespace zorv_server::live
