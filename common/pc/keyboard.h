#pragma once
// The BIOS keyboard buffer and the DOS console's view of it.

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace pc {

class Keyboard {
public:
    static constexpr int capacity = 15;  // 16 words, one always free

    // A key word arrives from the keyboard interrupt; dropped (false) when the buffer is full.
    bool push(std::uint16_t stored_word);

    // INT 16h function 01h: the waiting word, left in the buffer (words function 00h would throw
    // away are taken out first, as the BIOS does).
    std::optional<std::uint16_t> peek();
    // INT 16h function 00h without the wait: takes the waiting word, if any.
    std::optional<std::uint16_t> take();
    int size() const { return count_; }
    void clear() { head_ = count_ = 0; held_scan_ = 0; }

    // conio's half-read extended key: getch() gave 0 for it, and its scan code is what the next
    // getch() gives. kbhit() counts a held scan code as a waiting key.
    void hold_scan(std::uint8_t scan) { held_scan_ = scan; }
    bool holds_scan() const { return held_scan_ != 0; }
    // The held scan code, let go of (0 when none is held).
    int take_held_scan() { return std::exchange(held_scan_, 0); }

private:
    int held_scan_ = 0;
    std::array<std::uint16_t, capacity> words_{};
    int head_ = 0;
    int count_ = 0;
};

}  // namespace pc
