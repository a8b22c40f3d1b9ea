#include "common/keydecode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/cp437.h"

namespace {
// Decodes a whole input the way the terminal reader does: complete keys while
// more may follow, then the rest once the input has ended.
std::vector<KeyCode> DecodeAll(const std::string& in, bool ended = true) {
  std::vector<KeyCode> keys;
  const auto* b = reinterpret_cast<const uint8_t*>(in.data());
  size_t pos = 0;
  while (pos < in.size()) {
    KeyCode k = 0;
    size_t used = DecodeKey(b + pos, in.size() - pos, ended, k);
    if (used == 0) break;
    pos += used;
    if (k) keys.push_back(k);
  }
  if (!ended) {
    EXPECT_EQ(pos, in.size()) << "bytes left over";
  }
  return keys;
}

struct KeyCase {
  const char* name;
  std::string bytes;
  std::vector<KeyCode> keys;
};

// Test names carry the case's name; without this GoogleTest would print the
// case's raw bytes, pointers included, into every test's name.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

const std::string E = "\x1b";

// Every key of the command table, the second keys of the option menus, and
// the forms in which terminals send them (keypad mode on and off, tmux and
// screen, xterm, the Linux console).
const KeyCase commandKeys[] = {
    {"Ctrl-C", "\x03", {Key::CtrlC}},
    {"Ctrl-D", "\x04", {Key::CtrlD}},
    {"Ctrl-G", "\x07", {Key::CtrlG}},
    {"Backspace 0x7F", "\x7f", {Key::Backspace}},
    {"Backspace 0x08", "\x08", {Key::Backspace}},
    {"Tab", "\t", {Key::Tab}},
    {"Ctrl-K", "\x0b", {Key::CtrlK}},
    {"Ctrl-L", "\x0c", {Key::CtrlL}},
    {"Enter", "\r", {Key::Enter}},
    {"Ctrl-P", "\x10", {Key::CtrlP}},
    {"Ctrl-T", "\x14", {Key::CtrlT}},
    {"Ctrl-X", "\x18", {Key::CtrlX}},
    {"Ctrl-Y", "\x19", {Key::CtrlY}},
    {"Ctrl-Q Ctrl-S Ctrl-Z", "\x11\x13\x1a", {17, 19, 26}},
    {"Esc alone", E, {Key::Esc}},
    {"printable and 127", " ~a", {32, 126, 'a'}},
    {"Shift-Tab", E + "[Z", {Key::ShiftTab}},
    {"Alt-A lower", E + "a", {Key::AltA}},
    {"Alt-A upper", E + "A", {Key::AltA}},
    {"F1..F4 keypad mode", E + "OP" + E + "OQ" + E + "OR" + E + "OS", {Key::F1, Key::F2, Key::F3, Key::F4}},
    {"F1..F4 vt220", E + "[11~" + E + "[12~" + E + "[13~" + E + "[14~", {Key::F1, Key::F2, Key::F3, Key::F4}},
    {"F1..F5 console", E + "[[A" + E + "[[E", {Key::F1, Key::F5}},
    {"F5..F10",
     E + "[15~" + E + "[17~" + E + "[18~" + E + "[19~" + E + "[20~" + E + "[21~",
     {Key::F5, Key::F6, Key::F7, Key::F8, Key::F9, Key::F10}},
    {"Home End vt220", E + "[1~" + E + "[4~", {Key::Home, Key::End}},
    {"Home End xterm", E + "[H" + E + "[F" + E + "OH" + E + "OF", {Key::Home, Key::End, Key::Home, Key::End}},
    {"Home End rxvt", E + "[7~" + E + "[8~", {Key::Home, Key::End}},
    {"arrows keypad mode", E + "OA" + E + "OB" + E + "OC" + E + "OD", {Key::Up, Key::Down, Key::Right, Key::Left}},
    {"arrows cursor mode", E + "[A" + E + "[B" + E + "[C" + E + "[D", {Key::Up, Key::Down, Key::Right, Key::Left}},
    {"PgUp PgDn", E + "[5~" + E + "[6~", {Key::PgUp, Key::PgDn}},
    {"Ins Del", E + "[2~" + E + "[3~", {Key::Ins, Key::Del}},
    {"Ctrl-F1..F4", E + "[1;5P" + E + "[1;5Q" + E + "[1;5R" + E + "[1;5S",
     {Key::CtrlF1, Key::CtrlF2, Key::CtrlF3, Key::CtrlF4}},
    {"Ctrl-F5..F10",
     E + "[15;5~" + E + "[17;5~" + E + "[18;5~" + E + "[19;5~" + E + "[20;5~" + E + "[21;5~",
     {Key::CtrlF5, Key::CtrlF6, Key::CtrlF7, Key::CtrlF8, Key::CtrlF9, Key::CtrlF10}},
    {"Ctrl-F1 as SS3 with modifier", E + "O5P", {Key::CtrlF1}},
    {"Ctrl-Left Ctrl-Right", E + "[1;5D" + E + "[1;5C", {Key::CtrlLeft, Key::CtrlRight}},
    {"Ctrl-End Ctrl-Home", E + "[1;5F" + E + "[1;5H", {Key::CtrlEnd, Key::CtrlHome}},
    {"Ctrl-End Ctrl-Home vt220", E + "[4;5~" + E + "[1;5~", {Key::CtrlEnd, Key::CtrlHome}},
    {"Ctrl-PgDn Ctrl-PgUp", E + "[6;5~" + E + "[5;5~", {Key::CtrlPgDn, Key::CtrlPgUp}},
    {"Ctrl+Shift counts as Ctrl", E + "[1;6D" + E + "[5;6~", {Key::CtrlLeft, Key::CtrlPgUp}},
    {"Shift gives the plain cursor key", E + "[1;2A" + E + "[6;2~", {Key::Up, Key::PgDn}},
    {"Shift-F1 Alt-F1 Shift-F10", E + "[1;2P" + E + "[1;3P" + E + "[21;2~", {256 + 84, 256 + 104, 256 + 93}},
    {"Ctrl-Up Ctrl-Down beyond the table", E + "[1;5A" + E + "[1;5B", {256 + 141, 256 + 145}},
    {"Alt-Left Alt-Ins", E + "[1;3D" + E + "[2;3~", {256 + 155, 256 + 162}},
    {"menu letters upper", "FHVNPRSECMDUL", {'F', 'H', 'V', 'N', 'P', 'R', 'S', 'E', 'C', 'M', 'D', 'U', 'L'}},
    {"menu letters lower", "fhvnprsecmdul", {'f', 'h', 'v', 'n', 'p', 'r', 's', 'e', 'c', 'm', 'd', 'u', 'l'}},
    {"keypad application keys", E + "OM" + E + "Ok" + E + "Op" + E + "Oy", {Key::Enter, '+', '0', '9'}},
};

class CommandKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(CommandKeys, DecodeToPcCodes) { EXPECT_EQ(DecodeAll(GetParam().bytes), GetParam().keys); }

INSTANTIATE_TEST_SUITE_P(Table, CommandKeys, ::testing::ValuesIn(commandKeys),
                         [](const auto& info) {
                           std::string n;
                           for (char c : std::string(info.param.name)) n += isalnum(uint8_t(c)) ? c : '_';
                           return n;
                         });

TEST(KeyDecode, AltLettersUseTheirScanCodes) {
  // The top row q..p is 16..25, a..l 30..38, z..m 44..50.
  const struct {
    char letter;
    KeyCode code;
  } cases[] = {{'q', 256 + 16}, {'p', 256 + 25}, {'a', 256 + 30}, {'l', 256 + 38},
               {'z', 256 + 44}, {'m', 256 + 50}, {'X', 256 + 45}, {'D', 256 + 32}};
  for (auto c : cases) EXPECT_EQ(DecodeAll(E + c.letter), std::vector<KeyCode>{c.code}) << c.letter;
  EXPECT_EQ(DecodeAll(E + "1" + E + "0" + E + "="), (std::vector<KeyCode>{256 + 120, 256 + 129, 256 + 131}));
}

TEST(KeyDecode, EscWaitsForTheNextByteUntilTheInputEnds) {
  KeyCode k = 99;
  const uint8_t esc[] = {0x1b};
  EXPECT_EQ(DecodeKey(esc, 1, false, k), 0u);
  EXPECT_EQ(DecodeKey(esc, 1, true, k), 1u);
  EXPECT_EQ(k, Key::Esc);
  // Esc before a control key or a character of its own stays a plain Esc.
  EXPECT_EQ(DecodeAll(E + E), (std::vector<KeyCode>{Key::Esc, Key::Esc}));
  EXPECT_EQ(DecodeAll(E + "\r"), (std::vector<KeyCode>{Key::Esc, Key::Enter}));
  EXPECT_EQ(DecodeAll(E + "\x7f"), (std::vector<KeyCode>{Key::Esc, Key::Backspace}));
  EXPECT_EQ(DecodeAll(E + "\xc3\xa9"), (std::vector<KeyCode>{Key::Esc, 130}));
  // Esc and a capital O typed apart are Alt-O, not the start of a sequence.
  EXPECT_EQ(DecodeAll(E + "O"), std::vector<KeyCode>{Key::Alt('o')});
}

TEST(KeyDecode, EveryPrefixOfASequenceAsksForMore) {
  const std::string seqs[] = {E + "[21;5~", E + "[1;5P", E + "OA", E + "[[B", "\xe2\x96\x91", "\xf0\x9f\x98\x80"};
  for (const auto& s : seqs) {
    const auto* b = reinterpret_cast<const uint8_t*>(s.data());
    for (size_t len = 1; len < s.size(); ++len) {
      KeyCode k = 0;
      EXPECT_EQ(DecodeKey(b, len, false, k), 0u) << "prefix " << len << " of sequence " << s.substr(1);
    }
    KeyCode k = 0;
    EXPECT_EQ(DecodeKey(b, s.size(), false, k), s.size());
  }
}

TEST(KeyDecode, SequenceFollowedByTextTakesOnlyItsBytes) {
  EXPECT_EQ(DecodeAll(E + "[3~x" + E + "OBy", false), (std::vector<KeyCode>{Key::Del, 'x', Key::Down, 'y'}));
}

TEST(KeyDecode, UnknownSequencesAreSwallowedWhole) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"unknown tilde number", E + "[99~"},
      {"F11 keypad-less number 16", E + "[16~"},
      {"private marker", E + "[?1;2c"},
      {"intermediate", E + "[2 q"},
      {"sub-parameters of a mouse report", E + "[<0;10;5M"},
      {"unknown final", E + "[5E"},
      {"unknown SS3 final", E + "O!"},
      {"Alt with punctuation", E + ","},
      {"console bracket unknown", E + "[[Z"},
      // Answers to another program's questions to the terminal.
      {"the terminal's version (DCS)", E + "P>|tmux 3.3a" + E + "\\"},
      {"a colour (OSC ended by BEL)", E + "]11;rgb:0000/0000/0000\x07"},
      {"a colour (OSC ended by ST)", E + "]10;rgb:ffff/ffff/ffff" + E + "\\"},
      {"an application string (APC)", E + "_Gi=1;OK" + E + "\\"},
      {"a cursor position (not Shift-F3)", E + "[12;2R"},
      {"a cursor position (not Ctrl-F3)", E + "[3;5R"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeAll(c.bytes + "k"), std::vector<KeyCode>{'k'}) << c.name;
  // A sequence cut short by the end of input is dropped, not typed.
  EXPECT_TRUE(DecodeAll(E + "[1;5").empty());
  // A sequence broken by a control byte drops what came before the byte.
  EXPECT_EQ(DecodeAll(E + "[1;\r"), std::vector<KeyCode>{Key::Enter});
  // Endless parameter bytes are noise, not a key.
  EXPECT_EQ(DecodeAll(E + "[" + std::string(100, '1') + "~q"), std::vector<KeyCode>{'q'});
  // An empty first number is the 1 of a key with modifiers, not a report.
  EXPECT_EQ(DecodeAll(E + "[;5R"), std::vector<KeyCode>{Key::CtrlF3});
}

// Alt-P is ESC P, the start of a terminal's string: it stays Alt-P when no
// end of a string comes (alone, or before keys), and a string still coming
// asks for more.
TEST(KeyDecode, AltPIsAStringOnlyWhenTheStringEnds) {
  EXPECT_EQ(DecodeAll(E + "P"), std::vector<KeyCode>{Key::Alt('p')});
  EXPECT_EQ(DecodeAll(E + "Pab"), (std::vector<KeyCode>{Key::Alt('p'), 'a', 'b'}));
  EXPECT_EQ(DecodeAll(E + "Pa" + E + "[A"), (std::vector<KeyCode>{Key::Alt('p'), 'a', Key::Up}));
  EXPECT_EQ(DecodeAll(E + "p" + E + "\\"), std::vector<KeyCode>{Key::Alt('p')});
  const std::string coming = E + "P>|tmux 3" + E;
  KeyCode k = 0;
  EXPECT_EQ(DecodeKey(reinterpret_cast<const uint8_t*>(coming.data()), coming.size(), false, k), 0u);
}

TEST(KeyDecode, Utf8CharactersBecomeTheirCodePage437CodesOrCodePointKeys) {
  EXPECT_EQ(DecodeAll("\xc3\xa9"), std::vector<KeyCode>{130});            // é
  EXPECT_EQ(DecodeAll("\xe2\x96\x91\xc2\xa0"), (std::vector<KeyCode>{176, 255}));  // ░ and no-break space
  // Greek beta is not the PC's sharp s (225) it looks like: a key of its own,
  // so that a UTF-8 text gets the character typed (a PC text takes it as 225).
  const std::vector<KeyCode> beta = DecodeAll("\xce\xb2");
  ASSERT_EQ(beta.size(), 1u);
  EXPECT_GE(beta[0], Key::FirstCodePoint);
  EXPECT_EQ(KeyCodePoint(beta[0]), U'β');
  // PcKey gives a look-alike's key the PC byte; any other key stays itself.
  EXPECT_EQ(PcKey(beta[0]), 225);
  EXPECT_EQ(PcKey(DecodeAll("\xe2\x82\xac")[0]), DecodeAll("\xe2\x82\xac")[0]);  // €
  EXPECT_EQ(PcKey(130), 130);
  EXPECT_EQ(PcKey(Key::F1), Key::F1);
  // Characters the PC lacks come as code point keys that give the character
  // back (the same key each time the character is typed).
  const std::vector<KeyCode> k = DecodeAll("a\xe2\x82\xac" "b\xf0\x9f\x98\x80" "c\xe2\x82\xac");
  ASSERT_EQ(k.size(), 6u);
  EXPECT_EQ(k[0], 'a');
  EXPECT_GE(k[1], Key::FirstCodePoint);
  EXPECT_EQ(KeyCodePoint(k[1]), U'€');
  EXPECT_EQ(k[2], 'b');
  EXPECT_EQ(KeyCodePoint(k[3]), U'😀');
  EXPECT_EQ(k[4], 'c');
  EXPECT_EQ(k[5], k[1]);
  EXPECT_EQ(KeyCodePoint(130), U'é');
  // Broken UTF-8: a stray continuation byte, a lead byte without its tail.
  EXPECT_EQ(DecodeAll("\x80x\xc3y"), (std::vector<KeyCode>{'x', 'y'}));
  // Every glyph of the upper half, typed as UTF-8, gives its byte back.
  for (int code = 128; code < 256; ++code)
    EXPECT_EQ(DecodeAll(Cp437Glyph(static_cast<uint8_t>(code))), std::vector<KeyCode>{static_cast<KeyCode>(code)})
        << code;
}

TEST(Cp437, GlyphsAreDistinctSingleCharacters) {
  EXPECT_STREQ(Cp437Glyph(0), " ");
  EXPECT_STREQ(Cp437Glyph(1), "☺");
  EXPECT_STREQ(Cp437Glyph(31), "▼");
  EXPECT_STREQ(Cp437Glyph(127), "⌂");
  EXPECT_STREQ(Cp437Glyph(0xB3), "│");
  EXPECT_STREQ(Cp437Glyph(0xC9), "╔");
  EXPECT_STREQ(Cp437Glyph(0xDB), "█");
  EXPECT_STREQ(Cp437Glyph(0xFE), "■");
  for (int i = 1; i < 256; ++i) {
    EXPECT_NE(Cp437CodePoint(static_cast<uint8_t>(i)), 0u);
    if (i >= 32 && i < 127) {
      EXPECT_EQ(Cp437CodePoint(static_cast<uint8_t>(i)), char32_t(i));
    }
    for (int j = 1; j < i; ++j)
      ASSERT_NE(Cp437CodePoint(static_cast<uint8_t>(i)), Cp437CodePoint(static_cast<uint8_t>(j))) << i << " " << j;
  }
  // The pictures of the control bytes do not turn back into control keys.
  EXPECT_EQ(Cp437FromCodePoint(U'☺'), -1);
  EXPECT_EQ(Cp437FromCodePoint(U'\u20AC'), -1);
  EXPECT_EQ(Cp437FromCodePoint(U'⌂'), 127);
}
}  // namespace
