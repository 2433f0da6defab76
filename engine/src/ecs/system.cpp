#include "engine/system.hpp"

#include <algorithm>

namespace engine {

CommandQueue::Record* CommandQueue::allocate(std::size_t size) {
    if (blocks_.empty() || blocks_[current_].used + size > blocks_[current_].capacity) {
        if (!blocks_.empty() && blocks_[current_].used > 0) ++current_;
        if (current_ == blocks_.size() || blocks_[current_].capacity < size) {
            const std::size_t capacity = std::max(kBlockSize, size);
            blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(current_),
                           Block{std::make_unique_for_overwrite<std::byte[]>(capacity), capacity, 0});
        }
    }
    Block& block = blocks_[current_];
    auto* record = ::new (block.bytes.get() + block.used) Record{};
    record->size = size;
    block.used += size;
    ++count_;
    return record;
}

namespace {

// Visits every record in order, also the ones recorded while visiting (blocks and their fill
// may grow meanwhile; records never move). visit returns the record's size.
template <class Blocks, class Visit>
void visit_records(Blocks& blocks, const std::size_t& current, Visit&& visit) {
    for (std::size_t b = 0; b < blocks.size() && b <= current; ++b)
        for (std::size_t at = 0; at < blocks[b].used;) at += visit(blocks[b].bytes.get() + at);
}

}  // namespace

void CommandQueue::apply(World& world) {
    visit_records(blocks_, current_, [&](std::byte* at) {
        auto* record = reinterpret_cast<Record*>(at);
        if (auto run = record->run) {
            record->run = nullptr;
            run(payload(record), world);
        }
        if (auto drop = record->drop) {
            record->drop = nullptr;
            drop(payload(record));
        }
        return record->size;
    });
    clear();
}

void CommandQueue::clear() {
    visit_records(blocks_, current_, [](std::byte* at) {
        auto* record = reinterpret_cast<Record*>(at);
        if (auto drop = record->drop) {
            record->drop = nullptr;
            drop(payload(record));
        }
        return record->size;
    });
    for (Block& block : blocks_) block.used = 0;
    current_ = 0;
    count_ = 0;
}

bool SystemBase::run(World& world) {
    const Tick this_run = world.advance_tick();
    SystemContext context{world, last_run_, this_run, commands_};
    const bool answer = call(context);
    last_run_ = this_run;
    // Commands get a tick of their own, so this system sees its own spawns as added next time.
    world.advance_tick();
    if (!commands_.empty()) commands_.apply(world);
    return answer;
}

}  // namespace engine
