#include "pc/heap.h"

#include <algorithm>

namespace pc {

// AddressSanitizer's calls, there only in a build that links it. They put the arena that no
// block holds out of bounds, so that a program reading or writing past its block is stopped
// there instead of landing unseen in the next block or in free space.
extern "C" void __asan_poison_memory_region(void const volatile* addr, std::size_t size) __attribute__((weak));
extern "C" void __asan_unpoison_memory_region(void const volatile* addr, std::size_t size) __attribute__((weak));

namespace {
constexpr std::size_t paragraph = 16;

void out_of_bounds(void* at, std::size_t bytes) {
    if (__asan_poison_memory_region != nullptr) __asan_poison_memory_region(at, bytes);
}
void in_bounds(void* at, std::size_t bytes) {
    if (__asan_unpoison_memory_region != nullptr) __asan_unpoison_memory_region(at, bytes);
}
}  // namespace

FarHeap::FarHeap(std::size_t capacity_bytes) : arena_(capacity_bytes) { out_of_bounds(arena_.data(), arena_.size()); }

void* FarHeap::allocate(std::size_t bytes) {
    const std::size_t size = std::max<std::size_t>(paragraph, (bytes + paragraph - 1) / paragraph * paragraph);
    std::size_t start = 0;
    auto at = used_.begin();
    for (; at != used_.end(); ++at) {
        if (at->offset - start >= size) break;
        start = at->offset + at->size;
    }
    if (start + size > arena_.size()) return nullptr;
    used_.insert(at, Block{start, size});
    in_bounds(arena_.data() + start, size);
    std::fill_n(arena_.begin() + static_cast<std::ptrdiff_t>(start), size, std::uint8_t{0xCC});
    out_of_bounds(arena_.data() + start + bytes, size - bytes);  // the paragraph's unasked tail
    return arena_.data() + start;
}

void FarHeap::release(void* block) {
    // A freed block stays readable, as DOS left it.
    std::erase_if(used_, [&](const Block& b) { return arena_.data() + b.offset == block; });
}

}  // namespace pc
