// UTF-8 texts: the form a load decides, texts through load, edit and save in
// both forms (bytes compared exactly), the screen's characters, typed keys,
// the table filling up, pastes in both forms and case conversion.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/cp437.h"
#include "common/utf8.h"
#include "editor/core/commands.h"
#include "editor/core/paint.h"
#include "editor/text/text_chars.h"
#include "editor/core/view.h"
#include "editor/text/overflow.h"
#include "editor/files/byte_editor.h"
#include "editor/files/save.h"
#include "editor/files/second_file.h"
#include "editor/files/tests/files_fixture.h"

namespace {

// The key that types a character, as the terminal's decoder gives it.
KeyCode K(char32_t cp) { return CodePointKey(cp); }

}  // namespace

class Utf8TextTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    Settings.Compression = false;
    Settings.TextColor = 0x1F;
    Settings.ControlColor = 0x70;
  }

  std::string Bytes(const std::string& hostName) {
    std::ifstream in(dir_ / hostName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  void Load(const std::string& bytes) {
    WriteFile("test.txt", bytes);
    ASSERT_TRUE(LoadFromCommandLine("TEST.TXT"));
    EXPECT_EQ(HeadlessKeysLeft(), 0);
  }

  void Keys(const std::vector<KeyCode>& keys) {
    for (KeyCode k : keys) HeadlessKeys({k});
    while (HeadlessKeysLeft() > 0 && !Ed.QuitRequested) MainLoopStep();
  }

  std::string Save() {
    HeadlessKeys({Key::Enter});
    EXPECT_EQ(SaveCommand(), SaveOutcome::Saved);
    return Bytes("test.txt");
  }
};

TEST_F(Utf8TextTest, TheFormALoadDecides) {
  std::string cjk;
  for (int i = 0; i < 300; ++i) cjk += Utf8Of(0x4E00 + i) + (i % 30 == 29 ? "\n" : "");
  // Why a file that looked like UTF-8 shows as bytes: too many kinds, or
  // bytes that are not UTF-8 after a character that is.
  const std::string tooMany = "UTF-8 with more than 128 kinds of characters -- shown as bytes!",
                    notUtf8 = "Not UTF-8 throughout -- shown as bytes!";
  struct Case {
    const char* name;
    std::string bytes;
    TextForm form;
    std::string said;  // the alert, "" for none
  } cases[] = {
      {"utf-8 with LF", "Café\n", TextForm::Utf8, ""},
      {"utf-8 with CR LF", "Café\r\n", TextForm::Utf8, ""},
      {"ascii with LF", "plain\n", TextForm::Utf8, ""},
      {"ascii with CR LF", "plain\r\n", TextForm::Pc, ""},
      {"300 distinct CJK", cjk, TextForm::Pc, tooMany},
      {"invalid utf-8", "Caf\xC3(\n", TextForm::Pc, ""},
      {"cp437 dos with box lines", "\xC9\xCD\xBB\r\n\xC8\xCD\xBC\r\n", TextForm::Pc, ""},
      {"latin-1", "Caf\xE9 na\xEFve\n", TextForm::Pc, ""},
      {"utf-8 cut at the file's end", "Café\nCaf\xC3", TextForm::Pc, notUtf8},
      {"latin-1 after utf-8", "Café\nCaf\xE9\n", TextForm::Pc, notUtf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreeActiveText();
    WriteFile("test.txt", c.bytes);
    const std::string screen = ScreenWhileWaiting([] {
      Ed.Args = {"TEST.TXT"};
      Ed.UseCommandLineName = true;
      EnterFileName();
    });
    for (const std::string& alert : {tooMany, notUtf8})
      EXPECT_EQ(screen.find(alert) != std::string::npos, alert == c.said) << alert;
    if (!screen.empty()) {
      // The alert stopped the load's end; load again past it.
      FreeActiveText();
      HeadlessKeys({Key::Esc});
      ASSERT_TRUE(LoadFromCommandLine("TEST.TXT"));
    }
    EXPECT_EQ(Ed.Active.Form, c.form);
    // Saved after an edit elsewhere (a line added at the end), the file's
    // own bytes stay exactly as they were.
    Keys({Key::CtrlEnd, Key::End, Key::Enter, 'x'});
    const std::string saved = Save();
    ASSERT_GE(saved.size(), c.bytes.size());
    EXPECT_EQ(saved.substr(0, c.bytes.size()), c.bytes);
    const std::string end = c.bytes.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    // A last line without a line end gets one when a line follows it; the
    // new last line keeps the file's form (a text that is no DOS text ends
    // without a line end, as its file did).
    const bool unended = c.bytes.back() != '\n';
    EXPECT_EQ(saved.substr(c.bytes.size()), (unended ? end : "") + "x" + (unended && end == "\n" ? "" : end));
  }
}

// A file that turns out not to be UTF-8 only past what memory holds (the
// read had gone on into the overflow file) is read again as a PC text: the
// first read's overflow file goes, and the text is the file's bytes.
TEST_F(Utf8TextTest, NotUtf8FarIntoALargeFile) {
  UseOverflowStore();
  std::string file;
  for (int i = 1; i <= 900; ++i) file += (i == 880 ? "Latin-1 caf\xE9 " : "ligne déjà vu ") + std::to_string(i) + "\n";
  WriteFile("test.txt", file);
  ASSERT_NO_FATAL_FAILURE(LeaveRoomFor(200));
  // It looked like UTF-8 for 879 lines: the load says why it shows bytes.
  const std::string screen = ScreenWhileWaiting([] {
    Ed.Args = {"TEST.TXT"};
    Ed.UseCommandLineName = true;
    EnterFileName();
  });
  EXPECT_NE(screen.find("Not UTF-8 throughout -- shown as bytes!"), std::string::npos);
  DeleteOverflowFiles();
  FreeActiveText();
  HeadlessKeys({Key::Esc});
  ASSERT_TRUE(LoadFromCommandLine("TEST.TXT"));
  EXPECT_EQ(HeadlessKeysLeft(), 0);
  EXPECT_EQ(Ed.Active.Form, TextForm::Pc);
  EXPECT_EQ(Ed.Active.TotalLines, 900);
  int overflowFiles = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    if (e.path().filename() != "test.txt") ++overflowFiles;
  EXPECT_EQ(overflowFiles, 1) << "the first read's overflow file is gone";
  Keys({'x'});
  const std::string saved = Save();
  EXPECT_TRUE(saved == "x" + file) << saved.substr(0, 40);
  ReleaseFiller();
  DeleteOverflowFiles();
}

TEST_F(Utf8TextTest, TextsThroughLoadEditAndSave) {
  struct Case {
    const char* name;
    std::string before;
    std::vector<KeyCode> keys;
    std::string after;
  };
  std::vector<Case> cases = {
      {"backspace after café takes é whole", "Café\n", {Key::End, Key::Backspace}, "Caf\n"},
      {"del takes € whole", "€x\n", {Key::Del}, "x\n"},
      {"typed é ß € “ are inserted", "a\n", {Key::End, 130, 225, K(U'€'), K(U'“')}, "aéß€“\n"},
      {"ctrl-x cuts at a character", "naïve — ok\n", {Key::Right, Key::Right, Key::Right, Key::CtrlX}, "naï\n"},
      {"word step over accented words", "Ελλάδα Привет\n", {Key::CtrlRight, Key::CtrlX}, "Ελλάδα \n"},
      // Letters of scripts without case, their vowel signs and viramas are
      // word characters: the steps went past whole words of them.
      {"word step over Hindi words", "नमस्ते दुनिया abc\n", {Key::CtrlRight, Key::CtrlX}, "नमस्ते \n"},
      {"word step over Thai words", "กรุงเทพ มหานคร q\n", {Key::CtrlRight, Key::CtrlX}, "กรุงเทพ \n"},
      {"word step over Tamil words", "தமிழ் நாடு x\n", {Key::CtrlRight, Key::CtrlX}, "தமிழ் \n"},
      {"word step over Persian words", "سلام پدر x\n", {Key::CtrlRight, Key::CtrlX}, "سلام \n"},
      {"word step over Vietnamese words", "Việt Nam x\n", {Key::CtrlRight, Key::CtrlX}, "Việt \n"},
      {"word step over Romanian words", "știință și abc\n", {Key::CtrlRight, Key::CtrlX}, "știință \n"},
      {"word step back over a Hindi word", "ab नमस्ते\n", {Key::End, Key::CtrlLeft, Key::CtrlX}, "ab \n"},
      {"overwrite a character", "Привет\n", {Key::Ins, 'X', 130}, "Xéивет\n"},
      {"edited line only changes", "é1\n€2\nñ3\n", {Key::Down, Key::End, '!'}, "é1\n€2!\nñ3\n"},
      {"ascii lf text takes utf-8", "abc\n", {130, K(U'€')}, "é€abc\n"},
      {"typed Greek μ and β stay Greek, not the PC's µ and ß", "a\n", {Key::End, K(U'μ'), K(U'β')}, "aμβ\n"},
      {"a typed 128..255 does nothing in a pc text, as before", "abc\r\n", {130, 'x'}, "xabc\r\n"},
      {"a Greek β in a pc text is the PC's ß key, as before", "abc\r\n", {K(U'β'), 'x'}, "xabc\r\n"},
      {"pc text refuses what it lacks", "abc\r\n", {K(U'€'), 'x'}, "xabc\r\n"},
      {"a line of 120 characters of two bytes", std::string("") + [] {
         std::string s;
         for (int i = 0; i < 119; ++i) s += "é";
         return s;
       }() + "\n", {Key::End, K(U'€')}, [] {
         std::string s;
         for (int i = 0; i < 119; ++i) s += "é";
         return s + "€\n";
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreeActiveText();
    HeadlessStart();
    Load(c.before);
    Keys(c.keys);
    EXPECT_EQ(Save(), c.after);
  }
}

TEST_F(Utf8TextTest, TheScreenShowsEachCellAsItsCharacter) {
  Load("Café naïve € 5 — “quoted” Ελλάδα Привет ─┐\nwide 中 and e\xCC\x81 combined\n");
  Repaint(RepaintArea::Both);
  const std::string row1 = ScreenRowUtf8(1);
  EXPECT_EQ(row1.substr(0, std::string("Café naïve € 5 — “quoted” Ελλάδα Привет ─┐ ").size()),
            "Café naïve € 5 — “quoted” Ελλάδα Привет ─┐ ");
  // A wide and a combining character each take one placeholder cell in the
  // control colour; the characters around them keep the text's colour.
  EXPECT_EQ(ScreenRowUtf8(2).substr(0, std::string("wide · and e· combined").size()), "wide · and e· combined");
  EXPECT_EQ(CellAttr(6, 2), 0x70);
  EXPECT_EQ(CellAttr(5, 2), 0x1F);
  EXPECT_EQ(CellAttr(13, 2), 0x70);
  // Saved, both come back exactly.
  Keys({Key::End, '!'});
  EXPECT_EQ(Save(), "Café naïve € 5 — “quoted” Ελλάδα Привет ─┐!\nwide 中 and e\xCC\x81 combined\n");
  // A pop-up over the text gives the characters back when it closes.
  ASSERT_TRUE(SaveScreen(1, 1, 80, 25));
  ClearScreen(0x07);
  RestoreScreen(1, 1, 80, 25);
  EXPECT_EQ(ScreenRowUtf8(1).substr(0, 6), "Café ");
}

TEST_F(Utf8TextTest, The129thKindOfCharacterIsRefusedAndNothingIsLost) {
  std::string line;
  for (char32_t c = 0x0410; c < 0x0410 + 64; ++c) line += Utf8Of(c);
  std::string line2;
  for (char32_t c = 0x4E00; c < 0x4E00 + 63; ++c) line2 += Utf8Of(c);
  Load(line + "\n" + line2 + "\n");
  ASSERT_EQ(Ed.Active.Form, TextForm::Utf8);
  EXPECT_EQ(Ed.Active.Chars.count, 127);
  CaptureMessages();
  // € takes the last byte; ÿ is refused with a message; z goes in after it.
  Keys({Key::Down, Key::End, K(U'€'), K(U'ÿ'), 'z'});
  ASSERT_EQ(RowsAtDelay.size(), 1u) << "one message for the character refused";
  EXPECT_NE(RowsAtDelay[0].find("128 kinds of characters"), std::string::npos);
  EXPECT_EQ(Ed.Active.Chars.count, 128);
  EXPECT_EQ(Save(), line + "\n" + line2 + "€z\n");
}

TEST_F(Utf8TextTest, AllByteValuesRoundTripInAPcText) {
  // Every byte but LF (the line end) within lines: a CR inside a line is a
  // character of it. The file ends with a Ctrl-Z, which ends the text and is
  // not saved back (the one byte a text cannot hold).
  std::string all;
  for (int b = 0; b < 256; ++b)
    if (b != '\n' && b != 26) all += static_cast<char>(b);
  std::string lines;
  for (size_t i = 0; i < all.size(); i += 100) lines += "<" + all.substr(i, 100) + ">\r\n";  // 102 characters a line
  Load(lines + "\x1A");
  EXPECT_EQ(Ed.Active.Form, TextForm::Pc);
  EXPECT_EQ(Ed.Active.TotalLines + Ed.Active.LastLine->number, 3);
  Keys({Key::CtrlEnd, Key::End, Key::Enter, 'x'});
  EXPECT_EQ(Save(), lines + "x\r\n");
}

// Find and replace of typed non-ASCII text, in memory and through the
// overflow file of a UTF-8 text larger than memory.
TEST_F(Utf8TextTest, FindAndReplaceCharactersInMemoryAndThroughTheOverflowFile) {
  UseOverflowStore();
  std::string file;
  for (int i = 1; i <= 900; ++i)
    file += i == 850 ? "une idée NAÏVE Élan\n" : i == 870 ? "Привет мир\n" : "ligne " + std::to_string(i) + " déjà vu\n";
  WriteFile("test.txt", file);
  ASSERT_NO_FATAL_FAILURE(LeaveRoomFor(200));
  ASSERT_TRUE(LoadFromCommandLine("TEST.TXT"));
  ASSERT_EQ(Ed.Active.Form, TextForm::Utf8);
  ASSERT_LT(Ed.Active.LastLine->number, 900) << "the text is larger than memory";
  const struct {
    const char* what;
    std::string text, options;
    int32_t line;  // 0: not found
    int col;
  } cases[] = {
      {"naïve in any case", "naïve", "G", 850, 14},
      {"with C the case counts", "naïve", "CG", 0, 0},
      {"with C the right case", "NAÏVE", "CG", 850, 14},
      {"É finds é without C", "ÉLAN", "G", 850, 19},
      {"Cyrillic in any case", "ПРИВЕТ", "G", 870, 6},
      {"the wildcard is one character", "na?ve", "G", 850, 14},
      {"a character the text never had", "naïve€", "G", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlaceCursor(Ed.Active, FirstLine(Ed.Active.TopLine), 1);
    CaptureMessages();
    RowsAtDelay.clear();
    HeadlessKeys({Key::F7, 'F'});
    TypeUtf8(c.text);
    HeadlessKeys({Key::Enter});
    HeadlessType(c.options);
    HeadlessKeys({Key::Enter});
    while (HeadlessKeysLeft() > 0) MainLoopStep();
    const int32_t line = Ed.Active.LinesBefore + Ed.Active.CurLine->number;
    if (c.line == 0) {
      EXPECT_NE(RowsAtDelay.size(), 0u);
      continue;
    }
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(CurrentColumn(), c.col);
  }
  // Replace all of déjà with “déjà” through the whole text, then save.
  PlaceCursor(Ed.Active, FirstLine(Ed.Active.TopLine), 1);
  HeadlessKeys({Key::F8, 'R'});
  TypeUtf8("déjà");
  HeadlessKeys({Key::Enter});
  HeadlessType("AG");
  HeadlessKeys({Key::Enter});
  // The replacement is typed when its prompt waits (a key typed during the
  // search would stop it).
  static bool typedReplacement;
  typedReplacement = false;
  HeadlessOnDry([] {
    if (typedReplacement) return false;
    typedReplacement = true;
    TypeUtf8("“déjà”");
    HeadlessKeys({Key::Enter});
    return true;
  });
  while (HeadlessKeysLeft() > 0) MainLoopStep();
  HeadlessOnDry(nullptr);
  EXPECT_TRUE(typedReplacement);
  std::string want;
  for (int i = 1; i <= 900; ++i)
    want += i == 850 ? "une idée NAÏVE Élan\n" : i == 870 ? "Привет мир\n" : "ligne " + std::to_string(i) + " “déjà” vu\n";
  const std::string saved = Save();
  EXPECT_TRUE(saved == want) << "saved " << saved.size() << " bytes, want " << want.size() << "; first difference at "
                             << std::mismatch(saved.begin(), saved.end(), want.begin(), want.end()).first - saved.begin();
  ReleaseFiller();
  DeleteOverflowFiles();
}

// Two texts of different forms: a block copied between them comes as its
// characters (one the PC lacks refuses the copy), and Ctrl-F3 compares
// characters, not bytes.
TEST_F(Utf8TextTest, BlocksAndComparesBetweenAUtf8AndAPcText) {
  auto loadBoth = [&](const std::string& utf8, const std::string& pc) {
    FreshEditor();
    WriteFile("u.txt", utf8);
    WriteFile("p.txt", pc);
    ASSERT_TRUE(LoadFromCommandLine("u.txt"));
    HeadlessKeys({Key::F5});
    HeadlessType("p.txt");
    HeadlessKeys({Key::Enter});
    MainLoopStep();
    ASSERT_EQ(Ed.Active.FileName, "P.TXT");
    ASSERT_EQ(Ed.Active.Form, TextForm::Pc);
    ASSERT_EQ(Ed.Other.Form, TextForm::Utf8);
  };
  // The block: columns from..to of the first line of the other text.
  auto copyFromOther = [&](int from, int to) {
    LineRec* l = FirstLine(Ed.Other.TopLine);
    Ed.Other.BlockMarked = true;
    Ed.BlockStart = Ed.BlockEnd = l;
    Ed.BlockStartCol = from;
    Ed.BlockEndCol = to;
    Ed.BlockStartFile = Ed.BlockEndFile = Ed.Other.FileName;
    CaptureMessages();
    RowsAtDelay.clear();
    HeadlessKeys({'C'});
    PerformCommand(Key::F9);
  };
  {
    SCOPED_TRACE("compare");
    loadBoth("0\né and ─┐\nend\n", "0\r\n\x82 and \xC4\xBF\r\nend\r\n");
    CaptureMessages();
    RowsAtDelay.clear();
    PerformCommand(Key::CtrlF3);
    ASSERT_FALSE(RowsAtDelay.empty());
    EXPECT_EQ(RowsAtDelay[0].substr(0, 12), "Files equal!");
  }
  {
    SCOPED_TRACE("utf-8 block into the pc text");
    loadBoth("né ─┐\n", "x\r\n");
    copyFromOther(1, 5);
    HeadlessKeys({Key::Enter});
    SaveCommand();
    EXPECT_EQ(Bytes("p.txt"), "n\x82 \xC4\xBFx\r\n");
  }
  {
    SCOPED_TRACE("a character the pc lacks refuses the copy");
    loadBoth("n€ é\n", "x\r\n");
    copyFromOther(1, 4);
    ASSERT_EQ(RowsAtDelay.size(), 1u);
    EXPECT_NE(RowsAtDelay[0].find("not in the PC character set"), std::string::npos);
    EXPECT_EQ(LineText(FirstLine(Ed.Active.TopLine)), "x");
    EXPECT_FALSE(Ed.Active.Modified);
  }
  {
    SCOPED_TRACE("pc block into the utf-8 text");
    loadBoth("u\n", "\x82\xE1\xCD!\r\n");
    SwitchWindows();  // the UTF-8 text active, the PC text's block
    copyFromOther(1, 4);
    HeadlessKeys({Key::Enter});
    SaveCommand();
    EXPECT_EQ(Bytes("u.txt"), "éß═!u\n");
  }
}

// The byte editor in a UTF-8 text types the PC character of its code, and
// draw mode's strokes are the box characters, joined as in a PC text.
TEST_F(Utf8TextTest, TheByteEditorAndDrawModeTypeCharacters) {
  Load("é\n\n\n\n\n");
  Repaint(RepaintArea::Both);
  GotoXY(2, 1);
  const KeyCode R = Key::Right, L = Key::Left, U = Key::Up, D = Key::Down;
  // Code 130 (é), then a box of four strokes from the cell below the cursor
  // (column 3, after the é).
  for (KeyCode k : std::vector<KeyCode>{'1', '3', '0', Key::Enter, D, Key::F3, Key::F3, R, R, R, D, D, L, L, L, U, U, R})
    HeadlessKeys({k});
  HeadlessOnDry([] {
    HeadlessKeys({Key::Esc});
    HeadlessOnDry(nullptr);
    return true;
  });
  ByteEditor();
  EXPECT_EQ(ScreenRowUtf8(2).substr(0, std::string("  ┌──┐").size()), "  ┌──┐");
  EXPECT_EQ(Save(), "éé\n  ┌──┐\n  │  │\n  └──┘\n\n");
}

namespace {
std::string StatusRowSeen;  // row 24 as the byte editor first waited for a key
}  // namespace

// The byte editor shows the PC code of the character under the cursor, and
// none for a character the PC lacks: its byte in the text's table is no
// code of it (typed, 128 gives the PC's Ç).
TEST_F(Utf8TextTest, TheByteEditorShowsPcCodesOnly) {
  Load("éżx\n");
  Repaint(RepaintArea::Both);
  const struct {
    int col;
    std::string row;
  } cases[] = {
      {1, "ByteEdit:  C=é H=82 A=130 Next="},
      {2, "ByteEdit:  C=ż H=   A=    Next="},
      {3, "ByteEdit:  C=x H=78 A=120 Next="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    GotoXY(c.col, 1);
    StatusRowSeen.clear();
    HeadlessOnDry([] {
      StatusRowSeen = ScreenRowUtf8(24);
      HeadlessKeys({Key::Esc});
      HeadlessOnDry(nullptr);
      return true;
    });
    ByteEditor();
    EXPECT_EQ(StatusRowSeen.substr(0, c.row.size()), c.row);
  }
}

// A paste into a UTF-8 text keeps its characters; into a PC text it becomes
// code page 437 and says once how many characters the PC lacks.
TEST_F(Utf8TextTest, PastesInBothForms) {
  struct Case {
    const char* name;
    std::string before, paste, after;
    int leftOut;
  } cases[] = {
      {"utf-8 text", "x\n", "né über 😀 €\n中", "né über 😀 €\n中x\n", 0},
      {"pc text", "x\r\n", "né über 😀 €\n中", "n\x82 \x81" "ber  \r\nx\r\n", 3},
      {"pc text, invalid utf-8 bytes as they came", "x\r\n", "\xFE\x82", "\xFE\x82x\r\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreeActiveText();
    HeadlessStart();
    Load(c.before);
    CaptureMessages();
    RowsAtDelay.clear();
    QueuePaste(PastedText{c.paste, false});
    while (QueuedKeys() > 0) MainLoopStep();
    const std::string said = c.leftOut ? std::to_string(c.leftOut) + " characters not in the PC character set left out!" : "";
    size_t messages = 0;
    for (const std::string& r : RowsAtDelay)
      if (r.find("left out") != std::string::npos) {
        ++messages;
        EXPECT_EQ(r.substr(0, said.size()), said);
      }
    EXPECT_EQ(messages, c.leftOut ? 1u : 0u);
    EXPECT_EQ(Save(), c.after);
  }
}

// Alt-A U and L turn every letter of a UTF-8 text with two cases.
TEST_F(Utf8TextTest, CaseConversionOfEveryLetter) {
  Load("Café éÉ ß Ελλάδα Привет ёЁ 5€ știință Việt Nam\n");
  Keys({Key::AltA, 'U'});
  EXPECT_EQ(Save(), "CAFÉ ÉÉ ß ΕΛΛΆΔΑ ПРИВЕТ ЁЁ 5€ ȘTIINȚĂ VIỆT NAM\n");
  Keys({Key::AltA, 'L'});
  EXPECT_EQ(Save(), "café éé ß ελλάδα привет ёё 5€ știință việt nam\n");
}

// A letter whose other case the full table cannot take stays as it was,
// and the conversion says how many did; the others are turned.
TEST_F(Utf8TextTest, CaseConversionWithAFullTableSaysWhatItLeft) {
  // 126 kinds of small letters, a line a script: room for the capitals of the first two.
  std::string small;
  for (char32_t c = 0x430; c < 0x460; ++c) small += Utf8Of(c);  // 48 Cyrillic
  small += "\n";
  for (char32_t c = 0x3B1; c <= 0x3C9; ++c) small += c == 0x3C2 ? "" : Utf8Of(c);  // 24 Greek
  small += "\n";
  for (char32_t c = 0xE0; c <= 0xFE; ++c) small += c == 0xF7 ? "" : Utf8Of(c);  // 30 Latin-1
  small += "\n";
  for (char32_t c = 0x101; c <= 0x12F; c += 2) small += Utf8Of(c);  // 24 Latin Extended-A
  small += "\n";
  Load(small + "abc\n");
  ASSERT_EQ(Ed.Active.Chars.count, 126);
  CaptureMessages();
  RowsAtDelay.clear();
  Keys({Key::AltA, 'U'});
  size_t said = 0;
  for (const std::string& r : RowsAtDelay)
    if (r.rfind("124 letters not turned: the text holds 128 kinds already!", 0) == 0) ++said;
  EXPECT_EQ(said, 1u);
  EXPECT_EQ(Save(), "АБ" + small.substr(std::string("аб").size()) + "ABC\n");
}

// A UTF-8 file name shows as its characters on the message row and in the
// save prompt, and the prompt gives the name back byte for byte (a name
// that is not UTF-8 too).
TEST_F(Utf8TextTest, FileNamesShowAsTheirCharacters) {
  for (const std::string& name : {std::string("café.txt"), std::string("caf\xE9.txt")}) {
    SCOPED_TRACE(name);
    FreeActiveText();
    HeadlessStart();
    WriteFile(name, "x\r\n");
    Ed.Args = {name};
    Ed.UseCommandLineName = true;
    ASSERT_TRUE(EnterFileName());
    const bool utf8 = name == "café.txt";
    const std::string shown = utf8 ? "CAFé.TXT" : "CAFΘ.TXT";  // 0xE9 alone is the PC's Θ
    EXPECT_EQ(ScreenRowUtf8(24).substr(0, shown.size()), shown);
    Keys({'y'});
    static std::string promptRow;
    promptRow.clear();
    HeadlessOnDry([] {
      promptRow = ScreenRowUtf8(24);
      HeadlessKeys({Key::Enter});
      return true;
    });
    SaveCommand();
    HeadlessOnDry(nullptr);
    EXPECT_EQ(promptRow.substr(0, std::string("Save file: ").size() + shown.size()), "Save file: " + shown);
    EXPECT_EQ(Bytes(name), "yx\r\n");
  }
}

// A search again (F7 N, F8 N) in the other text, whose table gives its
// characters other bytes, still looks for the characters typed.
TEST_F(Utf8TextTest, ASearchAgainInTheOtherTextLooksForTheSameCharacters) {
  WriteFile("a.txt", "ü é\n");
  WriteFile("b.txt", "x é ü\n");
  ASSERT_TRUE(LoadFromCommandLine("a.txt"));
  HeadlessKeys({Key::F5});
  HeadlessType("b.txt");
  HeadlessKeys({Key::Enter});
  MainLoopStep();
  ASSERT_EQ(Ed.Active.FileName, "B.TXT");
  SwitchWindows();  // a.txt: é is its second character past ASCII, in b.txt its first
  ASSERT_EQ(Ed.Active.FileName, "A.TXT");
  HeadlessKeys({Key::F8, 'R'});
  TypeUtf8("é");
  HeadlessKeys({Key::Enter, Key::Enter});
  TypeUtf8("ü!");
  HeadlessKeys({Key::Enter});
  while (HeadlessKeysLeft() > 0) MainLoopStep();
  EXPECT_EQ(LineText(FirstLine(Ed.Active.TopLine)), std::string("\x80 \x80!"));
  SwitchWindows();
  Keys({Key::F7, 'N'});
  EXPECT_EQ(CurrentColumn(), 3) << "é found in b.txt";
  Keys({Key::Home, Key::F8, 'N'});
  HeadlessKeys({Key::Enter});
  SaveCommand();
  EXPECT_EQ(Bytes("b.txt"), "x ü! ü\n") << "the replacement in b.txt's bytes";
}
