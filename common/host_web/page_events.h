#pragma once
// The records the page's script hands the web host (site/page.js, through Module.host.takeEvents):
// a kind and five numbers each. The page's copy of these numbers is printed from here by the web
// build (page_tables.cpp into site/host_tables.js).
//
//   key down, key up   kind, the key's USB HID usage (0: a key the page cannot place), the
//                      character the layout prints on it without modifiers (0: none), the
//                      modifier bits below
//   mouse              kind, the position over the canvas and the canvas's width and height in
//                      sixteenths of a CSS pixel (x, y, buttons, width, height), the buttons as
//                      the mouse driver numbers them
//   focus lost         kind: no key is held any more
//   screenshot         kind: the page's Picture button
//   capture            kind: the page's Capture button (a capture starts, or the one running ends)
//   keys               kind: the page has a new key list (Module.host.keyList()) to be read
//   record stop        kind: the page's Stop button ends the recording; the program goes on
//   leave              kind: the page is going away: work the program holds that nothing has
//                      kept is kept now by its own stop handler, and it ends; holding none, it
//                      goes on, and the page is told so (Module.host.left)
//   hidden             kind: the page is out of sight, where a browser may discard it without a
//                      word: the copy of the work the program holds is brought up to date now

#include <cstdint>

namespace web {

namespace page_event {
inline constexpr std::int32_t key_down = 1, key_up = 2, mouse = 3, focus_lost = 4, screenshot = 5, capture = 6,
                              keys = 7, record_stop = 8, leave = 9, hidden = 10;
}  // namespace page_event
inline constexpr int page_event_ints = 6;

// The modifier bits of a key record.
namespace key_mod {
inline constexpr std::int32_t shift = 1, caps_lock = 2, num_lock = 4, ctrl = 8, alt = 16, meta = 32;
}  // namespace key_mod

}  // namespace web
