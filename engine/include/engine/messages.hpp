#pragma once
// Typed messages between systems. A message is readable in the frame it is written and in the
// next one; the buffers turn over at the start of every frame (the First stage). Each reader
// keeps its own cursor, so every reader sees every message once. A type must be registered
// with App::add_message<T>() before systems read or write it.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

#include "engine/system.hpp"
#include "engine/world.hpp"

namespace engine {

template <class T>
class Messages {
public:
    struct Entry {
        std::uint64_t id;
        T value;
    };

    void write(T message) { current_.push_back(Entry{next_id_++, std::move(message)}); }

    // Drops the messages of the frame before last; this frame's become last frame's.
    void update() {
        previous_.clear();
        std::swap(previous_, current_);
    }
    void clear() {
        previous_.clear();
        current_.clear();
    }

    // The id the next message will get; a reader at this cursor has read everything.
    std::uint64_t end_id() const { return next_id_; }
    std::size_t size() const { return previous_.size() + current_.size(); }

    // Entries with an id at or past the cursor, oldest first.
    std::span<const Entry> previous_from(std::uint64_t cursor) const { return from(previous_, cursor); }
    std::span<const Entry> current_from(std::uint64_t cursor) const { return from(current_, cursor); }

private:
    static std::span<const Entry> from(const std::vector<Entry>& entries, std::uint64_t cursor) {
        if (entries.empty() || cursor <= entries.front().id) return entries;
        const std::uint64_t skip = cursor - entries.front().id;
        if (skip >= entries.size()) return {};
        return std::span<const Entry>(entries).subspan(static_cast<std::size_t>(skip));
    }

    std::vector<Entry> previous_;
    std::vector<Entry> current_;
    std::uint64_t next_id_ = 0;
};

// The unread messages of one reader, oldest first.
template <class T>
class MessageRange {
    using Entry = typename Messages<T>::Entry;

public:
    MessageRange(std::span<const Entry> first, std::span<const Entry> second)
        : first_(first), second_(second) {}

    class iterator {
    public:
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        iterator(const MessageRange* range, std::size_t at) : range_(range), at_(at) {}
        const T& operator*() const {
            return at_ < range_->first_.size() ? range_->first_[at_].value
                                               : range_->second_[at_ - range_->first_.size()].value;
        }
        const T* operator->() const { return &**this; }
        iterator& operator++() {
            ++at_;
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++at_;
            return before;
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.at_ == b.at_; }

    private:
        const MessageRange* range_ = nullptr;
        std::size_t at_ = 0;
    };

    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, size()); }
    std::size_t size() const { return first_.size() + second_.size(); }
    bool empty() const { return size() == 0; }

private:
    std::span<const Entry> first_;
    std::span<const Entry> second_;
};

template <class T>
class MessageReader {
public:
    MessageReader(const Messages<T>* messages, std::uint64_t* cursor)
        : messages_(messages), cursor_(cursor) {}

    // The messages this reader has not seen yet; they count as seen from now on.
    MessageRange<T> read() {
        MessageRange<T> range(messages_->previous_from(*cursor_), messages_->current_from(*cursor_));
        *cursor_ = messages_->end_id();
        return range;
    }
    std::size_t unread() const {
        return messages_->previous_from(*cursor_).size() + messages_->current_from(*cursor_).size();
    }
    bool empty() const { return unread() == 0; }
    // Marks everything as seen without looking.
    void clear() { *cursor_ = messages_->end_id(); }

private:
    const Messages<T>* messages_;
    std::uint64_t* cursor_;
};

template <class T>
class MessageWriter {
public:
    explicit MessageWriter(Messages<T>* messages) : messages_(messages) {}
    void write(T message) { messages_->write(std::move(message)); }

private:
    Messages<T>* messages_;
};

template <class T>
struct SystemParam<MessageReader<T>> {
    using State = std::uint64_t;  // the reader's cursor: a new reader sees what is buffered
    static MessageReader<T> fetch(State& cursor, SystemContext& context) {
        return MessageReader<T>(&context.world.required_resource<Messages<T>>().value, &cursor);
    }
};

template <class T>
struct SystemParam<MessageWriter<T>> {
    struct State {};
    static MessageWriter<T> fetch(State&, SystemContext& context) {
        return MessageWriter<T>(&context.world.required_resource<Messages<T>>().value);
    }
};

// Every registered message type, so the First stage can turn their buffers over.
class MessageRegistry {
public:
    template <class T>
    void add(World& world) {
        world.init_resource<Messages<T>>();
        for (const auto& known : kinds_) {
            if (known.key == type_key<T>()) return;
        }
        kinds_.push_back({type_key<T>(), [](World& w) { w.resource_mut<Messages<T>>()->update(); }});
    }
    void update_all(World& world) const {
        for (const auto& kind : kinds_) kind.update(world);
    }

private:
    struct Kind {
        TypeKey key;
        void (*update)(World&);
    };
    std::vector<Kind> kinds_;
};

// The system that turns over every registered message buffer (added to First by the App).
void update_messages(World& world);

}  // namespace engine
