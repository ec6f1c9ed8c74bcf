#pragma once
// Random input for the players: mouse moves and button presses (which they never look at), waits
// of any length and keys of every kind, around the key or keys that end the program.

#include <cstdint>
#include <string>

namespace soak {

struct PlayerSession {
    std::string script;
    long events = 0;
    std::string picture = "picture.bin";  // the screen just before the program is let go
};

// anim: noise, a dump of the running picture, then any key, which ends it.
PlayerSession anim_session(std::uint32_t seed);
// num: noise, any key to start the count, maybe keys during it, a dump once it has counted,
// and any key to end it.
PlayerSession num_session(std::uint32_t seed);

}  // namespace soak
