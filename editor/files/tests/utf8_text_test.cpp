// UTF-8 texts: the form a load decides, texts through load, edit and save in
// both forms (bytes compared exactly), the screen's characters, typed keys,
// the table filling up, pastes in both forms and case conversion.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/cp437.h"
#include "common/utf8.h"
#include "editor/core/commands.h"
#include "editor/core/paint.h"
#include "editor/core/text_chars.h"
#include "editor/files/save.h"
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
    SaveCommand();
    EXPECT_EQ(LastSaveOutcome(), SaveOutcome::Saved);
    return Bytes("test.txt");
  }
};

TEST_F(Utf8TextTest, TheFormALoadDecides) {
  std::string cjk;
  for (int i = 0; i < 300; ++i) cjk += Utf8Of(0x4E00 + i) + (i % 30 == 29 ? "\n" : "");
  struct Case {
    const char* name;
    std::string bytes;
    TextForm form;
    bool tooManyKinds;
  } cases[] = {
      {"utf-8 with LF", "Café\n", TextForm::Utf8, false},
      {"utf-8 with CR LF", "Café\r\n", TextForm::Utf8, false},
      {"ascii with LF", "plain\n", TextForm::Utf8, false},
      {"ascii with CR LF", "plain\r\n", TextForm::Pc, false},
      {"300 distinct CJK", cjk, TextForm::Pc, true},
      {"invalid utf-8", "Caf\xC3(\n", TextForm::Pc, false},
      {"cp437 dos with box lines", "\xC9\xCD\xBB\r\n\xC8\xCD\xBC\r\n", TextForm::Pc, false},
      {"latin-1", "Caf\xE9 na\xEFve\n", TextForm::Pc, false},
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
    EXPECT_EQ(screen.find("UTF-8 with more than 128 kinds of characters -- shown as bytes!") != std::string::npos,
              c.tooManyKinds);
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
    EXPECT_EQ(saved.substr(c.bytes.size()), c.bytes.find("\r\n") != std::string::npos ? "x\r\n" : "x\n");
  }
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
      {"overwrite a character", "Привет\n", {Key::Ins, 'X', 130}, "Xéивет\n"},
      {"edited line only changes", "é1\n€2\nñ3\n", {Key::Down, Key::End, '!'}, "é1\n€2!\nñ3\n"},
      {"ascii lf text takes utf-8", "abc\n", {130, K(U'€')}, "é€abc\n"},
      {"a typed 128..255 does nothing in a pc text, as before", "abc\r\n", {130, 'x'}, "xabc\r\n"},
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
  std::string all;
  for (int b = 0; b < 256; ++b)
    if (b != '\n' && b != '\r' && b != 26) all += static_cast<char>(b);
  // Lines of 120 characters at most (the line length in force).
  std::string file;
  for (size_t i = 0; i < all.size(); i += 100) file += all.substr(i, 100) + "\r\n";
  file += "\x1A";  // ends the text, as a PC file's last byte may
  Load(file.substr(0, file.size() - 1));
  EXPECT_EQ(Ed.Active.Form, TextForm::Pc);
  Keys({Key::CtrlEnd, Key::End, Key::Enter, 'x'});
  EXPECT_EQ(Save(), file.substr(0, file.size() - 1) + "x\r\n");
}
