#pragma once
// Typed asset stores. `Assets<T>` is a resource holding values of one kind under handles
// (handle.hpp). `get` never marks a change; `get_mut` bumps the asset's version, which is how
// the renderer and the audio player learn that a picture or a sound must be uploaded again.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio_source.hpp"
#include "engine/handle.hpp"

namespace engine {

template <class T>
class Assets {
public:
    Handle<T> add(T value) {
        entries_.push_back(Entry{std::move(value), 1});
        ++live_;
        return Handle<T>{static_cast<std::uint32_t>(entries_.size())};
    }
    const T* get(Handle<T> handle) const {
        const Entry* entry = find(handle);
        return entry == nullptr || !entry->value ? nullptr : &*entry->value;
    }
    T* get_mut(Handle<T> handle) {
        Entry* entry = find(handle);
        if (entry == nullptr || !entry->value) return nullptr;
        ++entry->version;
        ++revision_;
        return &*entry->value;
    }
    // Replaces the value under an existing handle; false when the handle names nothing.
    bool set(Handle<T> handle, T value) {
        Entry* entry = find(handle);
        if (entry == nullptr || !entry->value) return false;
        entry->value = std::move(value);
        ++entry->version;
        ++revision_;
        return true;
    }
    bool remove(Handle<T> handle) {
        Entry* entry = find(handle);
        if (entry == nullptr || !entry->value) return false;
        entry->value.reset();
        --live_;
        ++revision_;
        return true;
    }
    bool contains(Handle<T> handle) const { return get(handle) != nullptr; }
    std::size_t size() const { return live_; }
    // Starts at 1 and grows with every get_mut or set of that asset; 0 for no asset.
    std::uint64_t version(Handle<T> handle) const {
        const Entry* entry = find(handle);
        return entry == nullptr || !entry->value ? 0 : entry->version;
    }
    // Grows with every change to any asset of the store, for a cheap "anything new?" test.
    std::uint64_t revision() const { return revision_; }

    // Calls f(handle, value) for every asset, in the order they were added.
    template <class F>
    void for_each(F&& f) const {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].value) f(Handle<T>{static_cast<std::uint32_t>(i + 1)}, *entries_[i].value);
        }
    }

private:
    struct Entry {
        std::optional<T> value;
        std::uint64_t version = 0;
    };
    const Entry* find(Handle<T> handle) const {
        if (handle.id == 0 || handle.id > entries_.size()) return nullptr;
        return &entries_[handle.id - 1];
    }
    Entry* find(Handle<T> handle) {
        return const_cast<Entry*>(std::as_const(*this).find(handle));
    }

    // Ids are never reused, so a stale handle can only miss, never name another asset.
    std::vector<Entry> entries_;
    std::size_t live_ = 0;  // entries holding a value
    std::uint64_t revision_ = 0;
};

// An RGBA8 picture made in memory: rows top to bottom, four bytes per pixel. A picture that
// is mostly transparent black may be held packed instead (`pack`): `rgba` is then empty and
// `runs` holds the same pixels as runs of transparent black and runs of pixels in full.
// Readers that may meet a packed picture take its bytes through `pixels`.
struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
    std::vector<std::uint8_t> runs{};

    // The texels that are not transparent black lie in [x0, x1) by [y0, y1); empty when none.
    struct Bounds {
        std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool is_empty() const { return x1 <= x0 || y1 <= y0; }
        friend bool operator==(const Bounds&, const Bounds&) = default;
    };

    // A picture of one colour; stops the program when the size does not fit in memory.
    static Image filled(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g,
                        std::uint8_t b, std::uint8_t a);
    // Packs a consistent plain picture when that takes at most half its bytes; else leaves it
    // plain, its buffer untouched.
    void pack();
    bool is_packed() const { return rgba.empty() && !runs.empty(); }
    // The plain bytes: `rgba` itself, or a packed picture expanded into `scratch`.
    std::span<const std::uint8_t> pixels(std::vector<std::uint8_t>& scratch) const;
    std::vector<std::uint8_t> pixels() const;
    // The plain bytes of `area` alone, rows of its width, in `scratch`; the area lies inside the
    // picture. A packed picture expands only that area.
    std::span<const std::uint8_t> pixels_within(Bounds area, std::vector<std::uint8_t>& scratch) const;
    // Where the texels other than transparent black lie. A packed picture reads this off its runs.
    Bounds bounds() const;
    // True when the pixel bytes match the size.
    bool is_consistent() const;
    // The same size and pixels, whether packed or plain.
    friend bool operator==(const Image& a, const Image& b);
};

// A font file held in memory (TrueType or OpenType bytes), read by the text layer.
struct Font {
    std::string name;
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const Font&, const Font&) = default;
};

}  // namespace engine
