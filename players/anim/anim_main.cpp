// The program: load, draw once, then move the band frame after frame until a key is waiting.
#include "anim.h"
#include "text/text.h"

const char text_closing_line[] = "Created using Pixane\n";

fshape fshp[100];
const dos::FarPtr scrn = dos::MK_FP(0xA000, 0);
const dos::FarPtr screen = dos::MK_FP(0xA000, 0);
std::FILE* in = nullptr;

// The keys a page shows: any key ends the scroll.
namespace {
constexpr dos::ShownKey any_key[] = {{' '}};
constexpr dos::ShownKeys any_key_groups[] = {{"Any key ends it", any_key}};
constexpr dos::KeyScreen screens[] = {{"any key", any_key_groups, true}};
}  // namespace

std::span<const dos::KeyScreen> dos::key_screens() { return screens; }

int dos::program_main() {
    Init_Mode();
    fileread();
    draw_screen();
    // The key that ends the loop is only looked at, never taken: it stays in the buffer.
    for (;;) {
        copyfromltor();
        SyncToVerticalRetrace();
        copypage();
        if (dos::kbhit()) break;
    }
    Close_Mode();
    return 0;
}
