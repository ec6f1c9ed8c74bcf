/*
 * A ring of key words kept as they were stored and translated only on reading, so a word that the
 * old service ignores still takes up room until peek() reaches it.
 */
#include "pc/keyboard.h"

#include "pc/keys.h"

namespace pc {

bool Keyboard::push(std::uint16_t stored_word) {
    if (count_ == capacity) return false;
    words_[(head_ + count_) % capacity] = stored_word;
    ++count_;
    return true;
}

std::optional<std::uint16_t> Keyboard::peek() {
    while (count_ > 0) {
        if (auto word = function00_word(words_[head_])) return word;
        head_ = (head_ + 1) % capacity;  // F11 and F12 are thrown away here
        --count_;
    }
    return std::nullopt;
}

std::optional<std::uint16_t> Keyboard::take() {
    auto word = peek();
    // peek() has dropped any ignored words, so head_ is now at the word returned.
    if (word) {
        head_ = (head_ + 1) % capacity;
        --count_;
    }
    return word;
}

}  // namespace pc
