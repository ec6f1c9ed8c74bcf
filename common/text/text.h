#pragma once
// The screen and console module shared by the editor and the players: mode switches with their
// messages, the editor's banner and help screen, and the wait for the vertical retrace. It is
// the programs' own code, in their dialect, and lives in common/ only because all three link it.

void Init_Mode();
void Close_Mode();
void ptext();
void helpscreen();
void SyncToVerticalRetrace();

// The second closing line differs between the editor and the players; each program defines it.
extern const char text_closing_line[];
