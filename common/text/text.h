#pragma once
// The screen and console module shared by the editor and the players: mode switches with their
// messages, the editor's banner and help screen, and the wait for the vertical retrace. It is
// the programs' own code, in their dialect, and lives in common/ only because all three link it.

#include <span>

void Init_Mode();
void Close_Mode();
void ptext();
void helpscreen();
void SyncToVerticalRetrace();

// The help screen's 21 lines as it prints them ("   C       - Copy Object\r\n"): the page that
// shows the editor's keys on screen takes their meanings from here.
std::span<const char* const> help_screen_lines();

// The second closing line differs between the editor and the players; each program defines it.
extern const char text_closing_line[];
