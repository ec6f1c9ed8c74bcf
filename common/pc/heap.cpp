#include "pc/heap.h"

#include <algorithm>

namespace pc {

namespace {
constexpr std::size_t paragraph = 16;
}

FarHeap::FarHeap(std::size_t capacity_bytes) : arena_(capacity_bytes) {}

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
    std::fill_n(arena_.begin() + static_cast<std::ptrdiff_t>(start), size, std::uint8_t{0xCC});
    return arena_.data() + start;
}

void FarHeap::release(void* block) {
    std::erase_if(used_, [&](const Block& b) { return arena_.data() + b.offset == block; });
}

bool FarHeap::owns(const void* p) const {
    return std::any_of(used_.begin(), used_.end(),
                       [&](const Block& b) { return arena_.data() + b.offset == p; });
}

}  // namespace pc
