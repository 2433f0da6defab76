#pragma once
// The main heap around the first frame: huge pages for its big buffers, then everything freed
// by start-up given back. Without glibc both do nothing.

#include <cstddef>

namespace engine::heap {

// Grows the main heap by a reserve that the system may back with 2 MiB pages and has big
// buffers come from the heap instead of mappings of their own, so the first frame's atlas,
// which the software rasteriser clears, faults once per 2 MiB instead of once per 4 KiB.
// A few threads fault the reserve in at once, in the background, so the first frame finds its
// pages ready without waiting for them; the part it leaves unused goes back at trim().
void reserve_huge();

// trim() without the ending of the reserve, on a thread of its own while the caller goes on;
// reserve_huge() and trim() wait for it first, so the reserve never takes its pages while
// memory freed before is still held.
void trim_behind();

// Hands the whole pages inside [data, data + bytes) of a live buffer back to the system; they
// read as zero afterwards. For a big buffer read once from front to back, so that what has
// been read stops being resident before the buffer is freed. Without glibc it does nothing.
void release_pages(void* data, std::size_t bytes);

// Gives freed memory in every thread's heap back to the system. The first call after
// reserve_huge() ends the reserve: big buffers get mappings of their own again and no later
// page of the heap is made huge.
void trim();

}  // namespace engine::heap
