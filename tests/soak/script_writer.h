#pragma once
// Builds a headless script one command at a time and counts its input events: every key, mouse
// move, button press and release (waits and dumps are not events).

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace soak {

class ScriptWriter {
public:
    void key(std::string_view name);
    // Esc always comes with its answer, n: the quit question is then closed again whoever took
    // the Esc. Only the end of a session answers y.
    void escape_declined();
    void type(std::string_view text);  // one key event a character
    void mouse(int x, int y, bool half = false);
    void press(std::string_view button);
    void release(std::string_view button);
    void wait(int ms);
    void dump(std::string_view file);
    void comment(std::string_view text);

    long events() const { return events_; }
    const std::string& text() const { return text_; }

private:
    void line(std::string_view l, bool event);
    std::string text_;
    long events_ = 0;
};

// The session's source of chance: one seeded generator, helpers for picking.
class Chance {
public:
    explicit Chance(std::uint32_t seed) : random_(seed) {}
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool percent(int p) { return below(100) < p; }
    template <typename T, std::size_t N>
    const T& pick(const T (&items)[N]) {
        return items[below(static_cast<int>(N))];
    }

private:
    std::mt19937 random_;
};

}  // namespace soak
