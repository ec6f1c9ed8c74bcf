#pragma once
// From a key of the host's keyboard to the key identity of the emulated PC, in two stages: the
// key's position (its USB HID usage, which is also SDL's scan code) gives the US key at that
// place; the character the user's layout prints on it decides for letters.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "pc/keys.h"

namespace host_kit {

// A key's place on the keyboard: its USB HID usage, the US key there (nothing for a key the PC
// keyboard has no word for: the modifiers, the locks), and the browsers' name of the place
// (KeyboardEvent.code; empty where they have none of their own).
struct KeyPosition {
    std::uint16_t usage;
    std::optional<pc::Key> key;
    std::string_view code;
};

// Every place the hosts know, in the order of their usages.
std::span<const KeyPosition> key_positions();

// The US key at this position, or nothing for a key the PC keyboard has no word for (the
// modifiers, the locks, the multimedia keys).
std::optional<pc::Key> us_key_at(std::uint16_t usb_usage);

// The key the program gets. `printed` is the character the layout gives the key without
// modifiers (0 when it gives none): a letter a..z is taken as that letter, with the US scan code
// of that letter, so that the editor's mnemonic commands stay on the keys marked with them; a
// letter position that prints a US punctuation mark or digit gives that key instead; every
// other key goes by position.
std::optional<pc::Key> translate_key(std::uint16_t usb_usage, char32_t printed);

}  // namespace host_kit
