// The one-line input field of the message row.
#pragma once
#include <cstdint>
#include <string>

// How the user ended the input: Enter gives the text, Esc cancels, F10
// switches (the command prompt's way to the shell).
enum class InputEnd { Enter, Esc, F10 };

struct InputAnswer {
  InputEnd end = InputEnd::Enter;
  std::string text;  // the text on Enter; empty after Esc and F10
  // The answer as one text, Esc and F10 standing as the one characters 27
  // and 18: for the dialogs that take every answer as a string (a name, a
  // search string), where those texts then simply match nothing.
  std::string AsText() const;
};

// Asks for one line: the prompt at col, row, the proposed value after it, at
// most maxLen characters typed. When maxLen is more than the row has cells
// for, the field scrolls: it runs to the row's end and shows the text's end.
// A paste (Key::Paste) is typed into the field: its first line, a tab as a
// blank, as far as the field takes it and up to a character no key could
// type there.
// With characters, every character can be typed, not only ASCII (a search
// string, a replacement): the proposed value and the answer's text are then
// UTF-8; bytes of a proposal that are not UTF-8 show as their PC characters
// and come back in the answer as they were.
InputAnswer InputLine(const std::string& prompt, const std::string& proposed, int col, int row, int maxLen,
                      uint8_t attr, bool characters = false);
