// The terminal presenter (terminfo and our own screen writer).
#pragma once
#include <cstdint>
#include <string>

// Takes the terminal: needs at least 80 x 25, otherwise prints a plain
// message and returns false before the screen is touched. Installs the
// presenter and the signal handlers that give the terminal back.
bool TerminalStart();

// Lends the terminal to a child program (a shell, a command): the terminal is
// put back in its normal modes with the cursor below the screen's text, and
// SIGINT and SIGQUIT are ignored until it comes back (they are the child's).
// TerminalResume takes it back and repaints every cell. Both do nothing when
// the terminal presenter is not running.
void TerminalSuspend();
void TerminalResume();

// While the terminal is lent: true, and the program's own lines may follow
// what the child wrote. TerminalWriteLent writes text (code page 437) in a
// PC attribute at the terminal's cursor, TerminalNewLineLent ends the line.
bool TerminalLent();
void TerminalWriteLent(const std::string& text, uint8_t attr);
void TerminalNewLineLent();
// Back to column 1 of the lent terminal's cursor row.
void TerminalReturnLent();
// Puts the lent terminal back in the program's raw mode without repainting,
// so that a key can be read while what the child wrote stays in view.
void TerminalKeysWhileLent();
// Drops what was typed at the terminal and not yet read.
void TerminalDropTypedInput();
