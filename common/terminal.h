// The terminal presenter (ncursesw).
#pragma once

// Takes the terminal: needs at least 80 x 25, otherwise prints a plain
// message and returns false before the screen is touched. Installs the
// presenter and the signal handlers that give the terminal back.
bool TerminalStart();
