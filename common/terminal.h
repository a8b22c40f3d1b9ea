// The terminal presenter (ncursesw).
#pragma once

// Takes the terminal: needs at least 80 x 25, otherwise prints a plain
// message and returns false before the screen is touched. Installs the
// presenter and the signal handlers that give the terminal back.
bool TerminalStart();

// Lends the terminal to a child program (a shell, a command): the terminal is
// put back in its normal modes with the cursor below the screen's text.
// TerminalResume takes it back and repaints every cell. Both do nothing when
// the terminal presenter is not running.
void TerminalSuspend();
void TerminalResume();
