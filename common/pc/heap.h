#pragma once
// The far heap: blocks outside the program's data, taken once and given back at exit. A host can
// make it small to see how a program copes when memory runs out.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc {

class FarHeap {
public:
    static constexpr std::size_t default_bytes = 512 * 1024;
    explicit FarHeap(std::size_t capacity_bytes = default_bytes);

    // Blocks are whole 16-byte paragraphs, as DOS hands them out; nullptr when none fits.
    void* allocate(std::size_t bytes);
    void release(void* block);
    std::size_t capacity() const { return arena_.size(); }

private:
    struct Block {
        std::size_t offset, size;
    };
    std::vector<std::uint8_t> arena_;
    std::vector<Block> used_;  // sorted by offset
};

}  // namespace pc
