#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/dosname.h"
#include "common/testing/file_faults.h"
#include "common/tests/other_user.h"
#include "customizer/exe_file.h"
#include "customizer/tests/customizer_fixture.h"

namespace {

class FlowTest : public CustomizerTest {
 protected:
  // The original fake editor, put as "rix24".
  std::string exe;
  void PutRix24(std::vector<std::pair<int, int16_t>> params = {}) {
    exe = FakeEditor(params);
    PutEditor("rix24", exe);
  }
  // The parameter word n of a file's block.
  static int ParamIn(const std::string& file, int n) { return WordAt(file, ParamWordsAt(file) + 2 * (n - 1)); }
  // The main menu: from item `from`, down to item `to` and Enter.
  static void MainMenuItem(int from, int to) {
    for (int i = from; i < to; ++i) Keys({Key::Down});
    Keys({Key::Enter});
  }
};

TEST_F(FlowTest, WithoutAnArgumentTheNameIsAskedAndEnterTakesRix24Exe) {
  PutRix24();
  Keys({Key::Enter, 'n', Key::Esc});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Cust.ExeName, "RIX24.EXE");
  EXPECT_TRUE(Seen(" Enter RIX file name or <ENTER> (Default: RIX24.EXE)"));
  EXPECT_TRUE(Seen(" Enter file name: "));
  EXPECT_TRUE(Seen(" Do you wish to create a backup copy of RIX (Y/N): "));
  EXPECT_TRUE(Seen("      RIX Customizing Menu"));
  for (int n : {1, 6, 23, 52}) EXPECT_EQ(Param(n), ParamIn(exe, n)) << n;
  EXPECT_EQ(Get("rix24"), exe);
  // The closing screen: the message on row 1, the cursor on row 2.
  EXPECT_EQ(ScreenText(1, 1, 39), "RIX customizing program has completed! ");
  EXPECT_EQ(CellAttr(1, 1), 0x1F);
  EXPECT_EQ(CellAttr(39, 1), 0x07);
  EXPECT_EQ(ScreenRow(3), std::string(80, ' '));
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 2);
}

// A program's name is a host name: one longer than 64 characters, given on
// the command line or typed (the typed line scrolls on its row), is found.
TEST_F(FlowTest, LongProgramNamesAreNeverCut) {
  PutRix24();
  const std::string dir = "d" + std::string(30, 'x'), deeper = dir + "/" + std::string(40, 'y');
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(deeper.c_str(), 0755), 0);
  ASSERT_EQ(std::rename("rix24", (deeper + "/rix24").c_str()), 0);
  const std::string name = DosFromHostArg(deeper + "/rix24");
  ASSERT_GT(name.size(), 64u);
  for (const bool typed : {false, true}) {
    SCOPED_TRACE(typed ? "typed" : "command line");
    ResetCustomizer();
    if (typed) {
      HeadlessType(name);
      Keys({Key::Enter});
    }
    Keys({'n', Key::Esc});
    EXPECT_EQ(Run(typed ? std::vector<std::string>{} : std::vector<std::string>{name}), 0);
    EXPECT_EQ(Cust.ExeName, name);
    EXPECT_TRUE(Seen("      RIX Customizing Menu"));
    for (int n : {1, 23}) EXPECT_EQ(Param(n), ParamIn(exe, n)) << n;
  }
  // On its row the typed name shows its end.
  EXPECT_TRUE(Seen(std::string(20, 'y') + "\\rix24"));
}

TEST_F(FlowTest, TheMainMenuWindowAndItsItems) {
  PutRix24();
  Keys({'n', Key::Esc});
  EXPECT_EQ(Run({"rix24"}), 0);
  EXPECT_FALSE(Seen(" Enter file name: ")) << "a name given on the command line is not asked for";
  const std::vector<uint8_t>& s = ScreensAtKeyWait.back();
  EXPECT_EQ(RowIn(s, 3).substr(13, 46), "\xc9" + std::string(44, '\xcd') + "\xbb");
  EXPECT_EQ(RowIn(s, 5).substr(14, 30), "         RIX Customizing Menu ");
  const char* items[] = {" Display Colors Menu ", " Setup Menu ", " Utility Menu ", " Save changes ", " EXIT "};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(RowIn(s, 7 + i).substr(17, std::strlen(items[i])), items[i]);
  EXPECT_EQ(RowIn(s, 13).substr(17, 39), "Select with Arrow keys then press Enter");
  EXPECT_EQ(s[((6 - 1) * 80 + 15 - 1) * 2 + 1], 0x47);
  EXPECT_EQ(RowIn(s, 2).substr(10, 45), "                 R I X   C U S T O M I Z E R ");
}

TEST_F(FlowTest, ABackupIsTheProgramPaddedWithZerosToWholeRecordsOf128) {
  struct Case {
    size_t size;
    std::vector<KeyCode> answer;
    const char* hostName;
    size_t expectedSize;
  } cases[] = {{1000, {Key::Enter}, "rixbkp.exe", 1024},
               {1024, {Key::Enter}, "rixbkp.exe", 1024},
               {30000, {'O', 'l', 'd', '.', 'b', 'i', 'n', Key::Enter}, "old.bin", 30080},
               {25601, {Key::Enter}, "rixbkp.exe", 25728}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    ResetCustomizer();
    std::string program(c.size, '\0');
    for (size_t i = 0; i < c.size; ++i) program[i] = static_cast<char>(i * 7 + 1);
    PutEditor("rix24", program);
    ASSERT_EQ(chmod("rix24", 0750), 0);
    Keys({'y'});
    for (KeyCode k : c.answer) HeadlessKeys({k});
    Keys({'x'});  // the key for "Customization table not found!"
    EXPECT_EQ(Run({"rix24"}), 0);
    EXPECT_TRUE(Seen("Customization table not found!"));
    const std::string backup = Get(c.hostName);
    ASSERT_EQ(backup.size(), c.expectedSize);
    EXPECT_TRUE(backup.substr(0, c.size) == program);
    EXPECT_EQ(backup.substr(c.size), std::string(c.expectedSize - c.size, '\0'));
    EXPECT_TRUE(Get("rix24") == program);
    struct stat st;
    ASSERT_EQ(stat(c.hostName, &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u);  // it runs as the program does
    EXPECT_FALSE(Cust.BackupName.empty());
    std::remove(c.hostName);
  }
  EXPECT_TRUE(Seen(" Enter new file or <ENTER> (Default: RIXBKP.EXE)"));
  EXPECT_TRUE(Seen(" Enter file name: Old.bin"));
}

// What stands at the backup's name is replaced by the copy; a link there is
// never written through, so the file it names stays as it was.
TEST_F(FlowTest, TheBackupReplacesWhatStandsAtItsNameAndNeverWritesThroughALink) {
  struct Case {
    const char* what;
    bool link;  // a link to "precious", else a read-only file of the user's own
  } cases[] = {{"a link to another file", true}, {"an old read-only backup", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetCustomizer();
    PutRix24();
    Put("precious", "keep me\n");
    chmod("precious", 0600);
    if (c.link) {
      ASSERT_EQ(symlink("precious", "rixbkp.exe"), 0);
    } else {
      Put("rixbkp.exe", "old backup");
      chmod("rixbkp.exe", 0444);
    }
    Keys({'y', Key::Enter, Key::Esc});
    EXPECT_EQ(Run({"rix24"}), 0);
    EXPECT_TRUE(Get("precious") == "keep me\n") << "the file a link names is not written";
    EXPECT_EQ(ModeOf("precious"), 0600u);
    struct stat st;
    ASSERT_EQ(lstat("rixbkp.exe", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "the copy took the entry's place";
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    const std::string backup = Get("rixbkp.exe");
    EXPECT_TRUE(backup.substr(0, exe.size()) == exe);
    EXPECT_EQ(backup.size() % 128, 0u);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"precious", "rix24", "rixbkp.exe"})) << "no file left behind";
    std::remove("precious");
    std::remove("rixbkp.exe");
  }
}

// Another user plants a link to the user's file under the backup's default
// name in a shared sticky directory: the backup cannot be made there, and
// the file the link names is not touched.
TEST_F(FlowTest, AnotherUsersLinkAtTheBackupNameIsRefused) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "only root can run a part of a test as another user";
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  ASSERT_EQ(mkdir("home", 0755), 0);
  ASSERT_TRUE(GiveTo("home", VictimUser));
  Put("home/precious", "keep me\n");
  PutEditor("home/rix24", FakeEditor());
  ASSERT_TRUE(GiveTo("home/precious", VictimUser) && GiveTo("home/rix24", VictimUser));
  ASSERT_TRUE(MakeSharedDir("shared"));
  ASSERT_EQ(symlink((dir + "/home/precious").c_str(), "shared/rixbkp.exe"), 0);
  ASSERT_TRUE(GiveTo("shared/rixbkp.exe", PlantingUser));
  const std::string program = DosFromHostArg(dir + "/home/rix24");
  Keys({'y', Key::Enter, 'x'});  // the default backup name; the key for the failure's message
  const int seen = RunAsUser(VictimUser, [&] {
    if (chdir("shared") != 0) return 2;
    return Run({program}) == 0 && Seen("Error creating RIXBKP.EXE - Retry") ? 0 : 1;
  });
  EXPECT_EQ(seen, 0) << "the failure is shown (1: it is not, 2: no way into the directory)";
  EXPECT_TRUE(Get("home/precious") == "keep me\n") << "the file the link names is not written";
  struct stat st;
  ASSERT_EQ(lstat("shared/rixbkp.exe", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Entries("shared"), (std::vector<std::string>{"rixbkp.exe"})) << "no file left behind";
}

// Names typed past ASCII are the host's names: the program "rïx" typed is
// found, and the backup typed "bäck.exe" is made under that very name (both
// were PC bytes: "r\x8bx" was not found, the backup was "b\x84ck.exe").
TEST_F(FlowTest, TypedNamesPastAsciiNameTheHostsFiles) {
  PutEditor("r\u00EFx", FakeEditor());
  HeadlessKeys({'r', CodePointKey(U'\u00EF'), 'x', Key::Enter, 'y', 'b', CodePointKey(U'\u00E4'), 'c', 'k'});
  Line(".exe");
  Keys({Key::Esc});
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(Seen("      RIX Customizing Menu"));
  EXPECT_TRUE(Get("b\u00E4ck.exe").substr(0, Get("r\u00EFx").size()) == Get("r\u00EFx"));
  EXPECT_FALSE(std::filesystem::exists("b\x84" "ck.exe"));
}

TEST_F(FlowTest, AnyAnswerButYMakesNoBackup) {
  for (KeyCode answer : {KeyCode('n'), KeyCode('N'), KeyCode('x'), Key::Enter, Key::F1}) {
    ResetCustomizer();
    PutRix24();
    Keys({answer, Key::Esc});
    EXPECT_EQ(Run({"rix24"}), 0);
    EXPECT_TRUE(Cust.BackupName.empty());
    EXPECT_EQ(Entries(), (std::vector<std::string>{"rix24"}));
  }
}

TEST_F(FlowTest, FailuresEndTheRunWithTheirMessageAndExitCodeZero) {
  const std::string editor = FakeEditor();
  const size_t words = ParamWordsAt(editor);
  // In each key list the first key answers the backup question and the last dismisses the message.
  // A lead of 1000 puts the marker before the search start of 32768; words - 776 cuts right behind
  // the marker, before the key map; words + 103 leaves the 104 bytes of parameter words one short.
  // Parameter 52 is the version, 24 in the editor. The name tArget means the program itself
  // because case does not count, and a copy onto it would destroy the source.
  struct Case {
    const char* what;
    std::string bytes;  // the file "target" ("" makes no file, "/" a directory)
    std::vector<KeyCode> keys;
    std::vector<std::string> messages;
  } cases[] = {
      {"missing", "", {'n', 'x'}, {"File target not found!"}},
      {"missing, with a backup", "", {'y', Key::Enter, 'x'}, {"File target Not Found - Retry"}},
      {"a directory", "/", {'n', 'x'}, {"File target not found!"}},
      {"no marker", std::string(50000, 'S'), {'n', 'x'}, {"Customization table not found!"}},
      {"marker before the start offset", FakeEditor({}, 181, 1000), {'n', 'x'}, {"Customization table not found!"}},
      {"truncated after the marker", editor.substr(0, words - 776), {'n', 'x'}, {"Customization table not found!"}},
      {"truncated in the parameters", editor.substr(0, words + 103), {'n', 'x'}, {"Customization table not found!"}},
      {"version 23",
       FakeEditor({{52, 23}}),
       {'n', 'x'},
       {" This version of the customizing program", " is does not match the specified RIX",
        "  file -- program halting.  "}},
      {"a backup over the program itself",
       editor,
       {'y', 't', 'A', 'r', 'g', 'e', 't', Key::Enter, 'x'},
       {"Error creating tArget - Retry"}},
      {"a backup that cannot be created",
       editor,
       {'y', 'N', 'O', 'D', 'I', 'R', '\\', 'X', '.', 'E', 'X', 'E', Key::Enter, 'x'},
       {"Error creating NODIR\\X.EXE - Retry"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared because several cases share a message, and each check must look at its own run
    // alone.
    ResetCustomizer();
    ScreensAtKeyWait.clear();
    if (c.bytes == "/")
      mkdir("target", 0755);
    else if (!c.bytes.empty())
      PutEditor("target", c.bytes);
    for (KeyCode k : c.keys) HeadlessKeys({k});
    EXPECT_EQ(Run({"target"}), 0);
    EXPECT_EQ(HeadlessKeysLeft(), 0);
    for (const std::string& m : c.messages) EXPECT_TRUE(Seen(m)) << m << "\n" << Dump();
    EXPECT_FALSE(Seen("RIX Customizing Menu"));
    EXPECT_TRUE(OnScreen("RIX customizing program has completed!") == false);
    if (c.bytes == "/") {
      rmdir("target");
    } else if (!c.bytes.empty()) {
      EXPECT_TRUE(Get("target") == c.bytes) << "the program is left as it was";
      std::remove("target");
    }
  }
}

TEST_F(FlowTest, AReadOnlyProgramIsNotFound) {
  if (geteuid() == 0) GTEST_SKIP() << "every file is writable for root";
  PutRix24();
  chmod("rix24", 0555);
  Keys({'n', 'x'});
  EXPECT_EQ(Run({"rix24"}), 0);
  EXPECT_TRUE(Seen("File rix24 not found!"));
}

TEST_F(FlowTest, TheParameterFileWarnsOfInvalidEntriesAndReadsLine62) {
  PutRix24();
  std::string prm;
  for (int m = 1; m <= 10; ++m) prm += (m == 2 ? "\tdir *.txt" : "macro " + std::to_string(m)) + "\r\n";
  for (int n = 1; n <= 52; ++n) {
    std::string v = n == 1 ? "abc" : n == 2 ? "99 " : n == 6 ? "  9 tab spacing" : n == 23 ? "$1E" : n == 52 ? " 23" : "";
    if (v.empty()) v = "  " + std::to_string(ParamIn(exe, n) % 10);  // a valid entry
    prm += v + "\r\n";
  }
  prm += "garbage after line 62\r\n";
  Put("RIX.PRM", prm);
  Keys({'n', 'y', 'x', 'x'});  // no backup, load it, a key for each warning
  MainMenuItem(1, 4);          // Save changes
  Keys({'x', Key::Esc});
  EXPECT_EQ(Run({"rix24"}), 0);
  EXPECT_TRUE(Seen(" Do you want to load RIX.PRM file (Y/N): y"));
  const int first = SeenAt("Warning: Value for Parameter #1 invalid!");
  EXPECT_GE(first, 0);
  EXPECT_GT(SeenAt("Warning: Value for Parameter #2 invalid!"), first);
  EXPECT_FALSE(Seen("Parameter #3 "));
  EXPECT_EQ(Cust.Macros[1], "        dir *.txt");
  EXPECT_EQ(Cust.Macros[9], "macro 10");
  const std::string saved = Get("rix24");
  EXPECT_EQ(ParamIn(saved, 1), 3) << "an invalid entry keeps its value";
  EXPECT_EQ(ParamIn(saved, 6), 9);
  EXPECT_EQ(ParamIn(saved, 23), 0x1E);
  EXPECT_EQ(ParamIn(saved, 52), 23);
  EXPECT_EQ(saved.substr(ParamWordsAt(saved) + 104), exe.substr(ParamWordsAt(exe) + 104)) << "macros untouched";
  // The next run on that program stops at the version.
  ResetCustomizer();
  ScreensAtKeyWait.clear();
  std::remove("RIX.PRM");
  Keys({'n', 'x'});
  EXPECT_EQ(Run({"rix24"}), 0);
  EXPECT_TRUE(Seen(" is does not match the specified RIX"));
}

TEST_F(FlowTest, ParameterFileAnsweredNoOrShortChangesNothingOrOnlyItsLines) {
  PutRix24();
  Put("RIX.PRM", "m1\r\nm2\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n  1\r\n  7\r\n");
  Keys({'n', 'n', Key::Esc});
  EXPECT_EQ(Run({"rix24"}), 0);
  EXPECT_EQ(Param(1), 3);
  EXPECT_EQ(Cust.Macros[0], "");
  ResetCustomizer();
  Keys({'n', 'Y', Key::Esc});
  EXPECT_EQ(Run({"rix24"}), 0);
  EXPECT_EQ(Param(1), 1);
  EXPECT_EQ(Param(2), 7);
  EXPECT_EQ(Param(3), 1) << "no line for it: kept";
  EXPECT_EQ(Cust.Macros[1], "m2");
}

TEST_F(FlowTest, ExitWithoutSavingLeavesTheProgramAsItWas) {
  PutRix24();
  Keys({'n'});
  MainMenuItem(1, 2);               // Setup Menu
  Keys({Key::Up, Key::Up, Key::Enter});  // Left/right tab spacing
  Line("9");
  Keys({Key::Esc, Key::Esc});       // the setup menu, then the main menu
  EXPECT_EQ(Run({"rix24"}), 0);
  // The edit has reached the working copy, but the file changes only when Save changes is chosen.
  EXPECT_EQ(Param(6), 9);
  EXPECT_TRUE(Get("rix24") == exe);
}

TEST_F(FlowTest, SaveChangesReplacesTheProgramWithOnlyTheParameterWordsChanged) {
  PutRix24();
  chmod("rix24", 0751);
  ASSERT_EQ(link("rix24", "old-link"), 0);  // sees whether the old file is written in place
  Keys({'n'});
  MainMenuItem(1, 2);
  Keys({Key::Up, Key::Up, Key::Enter});
  Line("9");
  Keys({Key::Esc});
  // The main menu comes back on Setup Menu, item 2, so two Down moves reach item 4.
  MainMenuItem(2, 4);  // Save changes
  Keys({'x', Key::Enter, 'x', Key::Esc});  // and once more
  EXPECT_EQ(Run({"rix24"}), 0);
  EXPECT_TRUE(Seen(" Options Saved! "));
  const std::string saved = Get("rix24");
  // Parameter 6 is the word at index 5, so it starts at byte 10. Going from 5 to 9 changes its low
  // byte alone, hence a single offset.
  const size_t at = ParamWordsAt(exe) + 2 * 5;
  EXPECT_EQ(Differences(exe, saved), (std::vector<size_t>{at}));
  EXPECT_EQ(saved[at], 9);
  EXPECT_EQ(ModeOf("rix24"), 0751u);
  EXPECT_TRUE(Get("old-link") == exe) << "a new file took the old one's place";
  EXPECT_EQ(Entries(), (std::vector<std::string>{"old-link", "rix24"})) << "no file left behind";
}

TEST_F(FlowTest, AFailedWriteLeavesTheProgramAsItWas) {
  PutRix24();
  Keys({'n'});
  MainMenuItem(1, 2);
  Keys({Key::Up, Key::Up, Key::Enter});
  Line("9");
  Keys({Key::Esc});
  MainMenuItem(2, 4);
  Keys({'x'});
  // No backup is made, so the write that fails is the save. The failure is shown with the message
  // for a missing file and ends the run, which is why no Esc is queued for the menu.
  InjectFileFault(FileFault::Write, 0);
  EXPECT_EQ(Run({"rix24"}), 0);
  EXPECT_TRUE(Seen("File rix24 not found!"));
  EXPECT_TRUE(Get("rix24") == exe);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"rix24"}));
}

// A program the user may write in a directory that takes no new file: the
// settings and the heap size are written into the program itself, only
// their bytes, and the run says so. A write that fails leaves the program as
// it was. The directory is not writable for the user: as root the user is
// another one (root writes in any directory).
class InPlaceTest : public FlowTest {
 protected:
  // Runs the customizer on ro/rix24 with keys, as the user the directory
  // refuses; the result of check (0 for success) afterwards.
  template <typename Check>
  int RunInReadOnlyDir(Check check) {
    if (!CanActAsOtherUsers()) {
      chmod("ro", 0555);
      int r = Run({"ro\\rix24"}) == 0 ? check() : 1;
      chmod("ro", 0755);
      return r;
    }
    if (chmod(dir.c_str(), 0755) != 0 || !GiveTo("ro/rix24", VictimUser)) return 3;
    return RunAsUser(VictimUser, [&] { return Run({"ro\\rix24"}) == 0 ? check() : 1; });
  }
  void PutProgram() {
    exe = FakeEditor();
    ASSERT_EQ(mkdir("ro", 0755), 0);
    PutEditor("ro/rix24", exe);
  }
  // The heap size set to 100 in the utility menu, then tab spacing 9 saved.
  static void HeapSizeThenSave() {
    Keys({'n'});
    MainMenuItem(1, 3);        // Utility Menu
    Keys({Key::Down, Key::Enter});  // Change heap size
    Line("100");
    Keys({'x', Key::Esc});
    Keys({Key::Up, Key::Enter});  // Setup Menu
    Keys({Key::Up, Key::Up, Key::Enter});
    Line("9");
    Keys({Key::Esc});
    MainMenuItem(2, 4);  // Save changes
    Keys({'x', Key::Esc});
  }
};

TEST_F(InPlaceTest, OnlyTheChangedBytesAreWrittenIntoTheProgramAndTheRunSaysSo) {
  PutProgram();
  struct stat before;
  ASSERT_EQ(stat("ro/rix24", &before), 0);
  HeapSizeThenSave();
  const int r = RunInReadOnlyDir([] {
    const bool toldTwice = SeenAt(InPlaceNote) >= 0 && SeenAt(InPlaceNote, SeenAt(InPlaceNote) + 1) >= 0;
    return toldTwice && Seen(" File ro\\rix24 modified!") && Seen(" Options Saved! ") ? 0 : 1;
  });
  EXPECT_EQ(r, 0) << "1: the note or a message was not seen";
  const std::string after = Get("ro/rix24");
  const size_t tab = ParamWordsAt(exe) + 2 * 5, heap = HeapFieldAt(exe);
  EXPECT_EQ(Differences(exe, after), (std::vector<size_t>{tab, heap})) << "only those bytes";
  EXPECT_EQ(after[tab], 9);
  EXPECT_EQ(WordAt(after, heap), 100);
  struct stat now;
  ASSERT_EQ(stat("ro/rix24", &now), 0);
  EXPECT_EQ(now.st_ino, before.st_ino) << "the program itself, not a new file";
  EXPECT_EQ(Entries("ro"), (std::vector<std::string>{"rix24"}));
}

TEST_F(InPlaceTest, AFailedWriteLeavesTheProgramAsItWas) {
  for (FileFault fault : {FileFault::Write, FileFault::Sync}) {
    SCOPED_TRACE(fault == FileFault::Write ? "the write fails" : "the flush to disk fails");
    ResetCustomizer();
    ScreensAtKeyWait.clear();
    std::error_code ec;
    std::filesystem::remove_all("ro", ec);
    PutProgram();
    Keys({'n'});
    MainMenuItem(1, 4);  // Save changes
    Keys({'x'});
    InjectFileFault(fault, 0);
    const int r = RunInReadOnlyDir([] { return Seen("File ro\\rix24 not found!") ? 0 : 1; });
    ClearFileFaults();
    EXPECT_EQ(r, 0) << "1: the failure was not seen";
    EXPECT_TRUE(Get("ro/rix24") == exe);
  }
}

// The program replaced while the customizer runs: saving looks for the
// block again in what is there now. At the main menu's first wait the file
// is replaced, then Save changes is chosen.
std::string Replacement;
bool Replaced = false;
// Called when the key script is used up, here at the main menu. True means that keys were added
// and the run goes on; false on a second call lets the script run dry instead of replacing the
// file again.
bool ReplaceThenSave() {
  if (Replaced) return false;
  Replaced = true;
  // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
  // before the next key is read.
  std::ofstream("rix24", std::ios::binary | std::ios::trunc) << Replacement;
  HeadlessKeys({Key::Down, Key::Down, Key::Down, Key::Enter, 'x', Key::Esc});
  return true;
}

TEST_F(FlowTest, AProgramReplacedMeanwhileIsSearchedAgainWhenSaving) {
  // The first replacement holds no block, so saving must stop and leave it alone. In the second
  // the block lies 600 bytes further on than in the program loaded (900 against 300 past the
  // search start), so an offset remembered from loading would hit the wrong bytes.
  struct Case {
    std::string replacement;
    bool editor;
  } cases[] = {{std::string(40000, 'x'), false}, {FakeEditor({{6, 7}}, 181, SkipThisMuchDefault + 900), true}};
  for (const Case& c : cases) {
    ResetCustomizer();
    ScreensAtKeyWait.clear();
    PutRix24();
    Replacement = c.replacement;
    Replaced = false;
    Keys({'n'});
    HeadlessOnDry(ReplaceThenSave);
    EXPECT_EQ(Run({"rix24"}), 0);
    const std::string now = Get("rix24");
    if (!c.editor) {
      EXPECT_TRUE(Seen("Customization table not found!"));
      EXPECT_TRUE(now == c.replacement);
    } else {
      EXPECT_TRUE(Seen(" Options Saved! "));
      // Its words are the working copy's now (parameter 6 was 7 there).
      EXPECT_EQ(Differences(c.replacement, now), (std::vector<size_t>{ParamWordsAt(now) + 10}));
      EXPECT_EQ(ParamIn(now, 6), 5);
    }
  }
}

}  // namespace
