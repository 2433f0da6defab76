#include "engine/system.hpp"

#include <algorithm>

namespace engine {

namespace {

// Emptied standard-size blocks of every queue on this thread. A queue made afresh for each
// rebuild takes its blocks from here instead of the allocator, whose returned pages would
// fault in again each time. Null once the thread's list is gone (a queue dropped at exit).
thread_local bool spare_gone = false;
struct SpareBlocks {
    std::vector<std::unique_ptr<std::byte[]>> blocks;
    ~SpareBlocks() { spare_gone = true; }
};
constexpr std::size_t kSpareLimit = 32;

std::vector<std::unique_ptr<std::byte[]>>* spare_blocks() {
    if (spare_gone) return nullptr;
    thread_local SpareBlocks spare;
    return &spare.blocks;
}

}  // namespace

CommandQueue::Record* CommandQueue::allocate(std::size_t size) {
    if (blocks_.empty() || blocks_[current_].used + size > blocks_[current_].capacity) {
        if (!blocks_.empty() && blocks_[current_].used > 0) ++current_;
        if (current_ == blocks_.size() || blocks_[current_].capacity < size) {
            const std::size_t capacity = std::max(kBlockSize, size);
            auto* spare = spare_blocks();
            std::unique_ptr<std::byte[]> bytes;
            if (capacity == kBlockSize && spare && !spare->empty()) {
                bytes = std::move(spare->back());
                spare->pop_back();
            } else {
                bytes = std::make_unique_for_overwrite<std::byte[]>(capacity);
            }
            blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(current_), Block{std::move(bytes), capacity, 0});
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
    // Standard blocks wait in the thread's spare list, so a queue about to be dropped hands
    // them on; a larger one, made for one big record, is freed.
    auto* spare = spare_blocks();
    for (Block& block : blocks_)
        if (spare && block.capacity == kBlockSize && spare->size() < kSpareLimit) spare->push_back(std::move(block.bytes));
    blocks_.clear();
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
