// The headless presenter: the tests' screen and keyboard (test library only;
// the programs never link it). Keys come from a
// script; the clock is virtual (a delay advances it at once); beeps are
// counted; the end of the program and a dry script are reported as
// exceptions that the test catches.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

#include "common/keyboard.h"
#include "common/platform.h"

// Thrown by ProgramExit while the headless presenter is active.
struct HeadlessExit {
  int code;
};
// Thrown when the program waits for a key and the script has none left.
struct HeadlessScriptDry {};

const Presenter& HeadlessPresenter();

// Makes the headless presenter current: clears the screen (code 0, attribute
// 0), empties the key queue and the script, sets the clock to 09:15:05.00 on
// 2026-12-22 and the beep count to 0.
void HeadlessStart();
// Appends keys to the script.
void HeadlessKeys(std::initializer_list<KeyCode> keys);
// Appends the characters of a text as keys.
void HeadlessType(const std::string& text);
// Called when the program waits for a key (without a timeout) and the script
// is empty: the handler may append keys and return true to go on instead of
// the dry-script exception. HeadlessStart removes it.
void HeadlessOnDry(bool (*handler)());
// Keys of the script not yet read.
int HeadlessKeysLeft();
// Times the screen was sent (flush) since HeadlessStart.
int HeadlessFlushes();
// Beeps (tones of 2000 Hz div 3 count as one beep each) since HeadlessStart.
int HeadlessBeeps();
// Virtual clock, milliseconds since midnight.
uint32_t HeadlessClock();
void HeadlessSetClock(uint32_t msSinceMidnight);
// Tones sounded, as "hz/ms" items separated by blanks.
const std::string& HeadlessTones();

// One row of the screen as 80 bytes (code 0 shown as a blank when blankZero).
std::string ScreenRow(int row, bool blankZero = true);
// The character a cell shows (as the terminal presenter draws it).
char32_t ScreenCodePoint(int col, int row);
// One row as the terminal shows it, in UTF-8 (code 0 as a blank).
std::string ScreenRowUtf8(int row);
// Characters of a row from column c1 to c2.
std::string ScreenText(int row, int c1, int c2);
