// The characters of a text in its form: where characters come into a text
// (typed keys, pastes, prompt texts, blocks of the other text) they become
// the text's bytes, and where they go out (the screen) the bytes
// become characters again. A PC text's bytes are code page 437; a UTF-8
// text's bytes are ASCII and its table's bytes (common/utf8.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "editor/core/state.h"

// The character byte b of text f stands for.
char32_t TextCodePoint(const FileState& f, uint8_t b);
// The byte of character cp in text f: a UTF-8 text gives a character new to
// it the next byte of its table. -1 when the text cannot hold it (code page
// 437 lacks it; the table is full).
int TextByteFor(FileState& f, char32_t cp);
// The byte of PC character pc (a typed key, the byte editor's code, a box
// line) in text f: pc itself below 128 and in a PC text, -1 when f cannot
// hold it.
int TextByteOfPc(FileState& f, uint8_t pc);
// The bytes of f of UTF-8 text (a paste): characters f cannot hold are left
// out and counted in leftOut; bytes that are not UTF-8 come in as PC
// characters.
std::string TextBytesOfUtf8(FileState& f, const std::string& utf8, size_t& leftOut);
// The bytes of text `from` as bytes of text `to` (a block between the two
// texts); false when to cannot hold one of the characters (text unchanged).
bool ConvertTextBytes(const FileState& from, FileState& to, std::string& text);
// The message for a character the full table of a UTF-8 text cannot take.
std::string TableFullMessage();

// Case: the byte of the upper (lower) case form of byte b of f; b itself when
// it is no letter or (UTF-8 text) the table cannot take the other form.
uint8_t TextUpper(FileState& f, uint8_t b);
uint8_t TextLower(FileState& f, uint8_t b);
// The case folding of f for searches without option C: fold[b] is the same
// byte for every byte whose characters differ only in case (for a PC text
// the letters a..z fold onto A..Z, as the search always did).
void CaseFolding(const FileState& f, uint8_t fold[256]);

// Shows row `row` of a window from screen column `col` on (cells cells)
// as the characters of f's bytes that stand there (video memory holds the
// bytes already): a UTF-8 text's cells carry their characters, and one a
// terminal cannot show in one cell becomes a placeholder in placeholderAttr.
void ShowTextCells(const FileState& f, int col, int row, int cells, uint8_t placeholderAttr);
