#pragma once
// A long random session of the editor as a headless script: from the banner, a seeded stream of
// every command key with its answers, digits, letters, function keys, Esc with n, mouse moves
// over the whole screen, strokes and clicks with every button, visits to the layout screen with
// its keys; now and then a checkpoint back in the main loop with a dump of the screen; at the
// end a save, a load of it and a second save, a last dump, and Esc, y.

#include <cstdint>
#include <string>
#include <vector>

namespace soak {

// The names a session saves under and loads from (besides the odd typed name).
inline constexpr const char* session_names[] = {"r0", "r1", "r2", "r3"};

struct EditorSession {
    std::string script;
    long events = 0;
    std::vector<std::string> checkpoints;  // the dumps taken in the main loop, in order
    std::string end_dump = "end.bin";      // taken just before the closing Esc, y
    std::string saved = "final";           // saved at the end, loaded, and saved again as:
    std::string saved_again = "again";
};

// `load_first`: a set the session loads right after the banner (none when empty).
EditorSession editor_session(std::uint32_t seed, long events, long checkpoint_every = 2500,
                             const std::string& load_first = "");

}  // namespace soak
