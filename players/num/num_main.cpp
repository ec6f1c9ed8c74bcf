// The program: load, prompt, count, prompt again.
#include "num.h"
#include "text/text.h"

const char text_closing_line[] = "Created using Pixane\n";

fshape fshp[10];
const dos::FarPtr screen = dos::MK_FP(0xA000, 0);
std::FILE* in = nullptr;

// The keys a page shows: any key passes each prompt, not only the space bar.
namespace {
constexpr dos::ShownKey any_key[] = {{' '}};
constexpr dos::ShownKeys any_key_groups[] = {{"Any key goes on", any_key}};
constexpr dos::KeyScreen screens[] = {{"any key", any_key_groups, true}};
}  // namespace

std::span<const dos::KeyScreen> dos::key_screens() { return screens; }

int dos::program_main() {
    Init_Mode();
    fileread();
    dos::gotoxy(1, 10);
    dos::printf("Press space bar to Start \n Count Until 2790\n");
    dos::getch();
    calcnum();
    dos::gotoxy(1, 13);
    dos::printf("press space bar to exit\n");
    dos::getch();
    Close_Mode();
    return 0;
}
