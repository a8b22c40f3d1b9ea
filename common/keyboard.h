// The keyboard as the PC programs see it: KeyCodes in a type-ahead queue.
// A KeyCode is a character 1..255, or 256 + the PC scan code of an extended
// key (F1 = 315, Up = 328, Ctrl-PgUp = 388). The presenter feeds the queue.
#pragma once
#include <cstdint>
#include <string>

using KeyCode = uint16_t;

namespace Key {
constexpr KeyCode CtrlC = 3, CtrlD = 4, CtrlG = 7, Backspace = 8, Tab = 9, CtrlK = 11, CtrlL = 12, Enter = 13,
                  CtrlP = 16, CtrlR = 18, CtrlS = 19, CtrlT = 20, CtrlX = 24, CtrlY = 25, CtrlZ = 26, Esc = 27;
constexpr KeyCode ShiftTab = 271, AltA = 286;
constexpr KeyCode F1 = 315, F2 = 316, F3 = 317, F4 = 318, F5 = 319, F6 = 320, F7 = 321, F8 = 322, F9 = 323,
                  F10 = 324;
constexpr KeyCode Home = 327, Up = 328, PgUp = 329, Left = 331, Right = 333, End = 335, Down = 336, PgDn = 337,
                  Ins = 338, Del = 339;
constexpr KeyCode CtrlF1 = 350, CtrlF2 = 351, CtrlF3 = 352, CtrlF4 = 353, CtrlF5 = 354, CtrlF6 = 355,
                  CtrlF7 = 356, CtrlF8 = 357, CtrlF9 = 358, CtrlF10 = 359;
constexpr KeyCode CtrlLeft = 371, CtrlRight = 372, CtrlEnd = 373, CtrlPgDn = 374, CtrlHome = 375, CtrlPgUp = 388;
// Not PC keys: the terminal's bracketed paste. PasteStart comes only from
// the key decoder (the input layer gathers the bytes up to the paste's end
// marker); Paste waits in the queue for one pasted text, which
// TakePastedText gives. Both lie above every command code.
constexpr KeyCode PasteStart = 0x7FFE, Paste = 0x7FFF;
// Not PC keys: a typed character that code page 437 lacks (a typed character
// that it has is its byte, as on the PC). FirstCodePoint + the character's
// number in the keyboard layer's list of such characters (CodePointKey).
constexpr KeyCode FirstCodePoint = 0x8000;
// Alt + letter: 256 + the letter key's scan code.
constexpr KeyCode Alt(char letter) {
  constexpr uint8_t scan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  return static_cast<KeyCode>(256 + scan[(letter | 0x20) - 'a']);
}
}  // namespace Key

// The key of a typed character: its PC byte when code page 437 has that very
// character (the pictures of 1..31 and 127 are not typed characters; a
// look-alike such as Greek beta for sharp s is not that character), else a
// code point key (0 when the run has numbered 32768 such characters already).
KeyCode CodePointKey(char32_t cp);
// The key as the PC's keyboard gave it: a code point key of a look-alike of
// a PC character (Greek beta for sharp s) is that character's byte; any
// other key is itself. For a PC text and the customizer, which keep bytes.
KeyCode PcKey(KeyCode k);
// The character of a character key: for 128..255 the PC character, for
// 32..126 itself, for a code point key its character; 0 for any other key.
char32_t KeyCodePoint(KeyCode k);

// True when a key is waiting (reads pending terminal input without blocking).
bool KeyPressed();
// The waiting key without taking it, 0 when none is waiting.
KeyCode PeekKey();
// Takes the next key, waiting for one.
KeyCode ReadKey();
// Waits at most ms milliseconds for a key; true when one is waiting.
bool WaitForKey(int ms);
// Work the program does while it waits for keys (the crash journal's
// writes): called whenever a key is read or waited for, keys waiting or not;
// it is told whether a key is waiting (work that can wait then should) and
// returns within how many milliseconds it wants to be called again (-1: not
// before the next key); a wait for a key ends by then. No work: nullptr.
using IdleWork = int (*)(bool keyWaiting);
void SetIdleWork(IdleWork work);
// Drops every key typed ahead. Pasted texts stay: a paste is never lost to a
// flush meant for keys typed blindly.
void FlushTypeAhead();

// A pasted text as it came between the terminal's paste markers: UTF-8 as
// the terminal sent it (PasteToPcBytes gives its PC bytes).
struct PastedText {
  std::string text;
  bool cut = false;  // longer than the input layer keeps: the rest was not taken
};
// For presenters: queues Key::Paste with its text.
void QueuePaste(PastedText text);
// The text of the Key::Paste read last (empty when it was taken already).
PastedText TakePastedText();

// Empties the queue, pasted texts included (a presenter's fresh start).
void ClearKeyQueue();

// For presenters: appends a decoded key to the queue.
void QueueKey(KeyCode k);
// Number of keys waiting in the queue.
int QueuedKeys();
// For presenters: drops the keys queued after the first `kept`, pasted texts
// excepted (keys that came while the screen could not be seen).
void DropKeysQueuedAfter(int kept);
