// The files a text reads and writes are the files it means: the file a text
// was loaded from is the one its saves replace, the overflow file is the one
// the store made, devices and pipes are never taken for texts nor replaced,
// and new files are never made through a link.
#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "common/dosfile.h"
#include "common/dosname.h"
#include "common/file_identity.h"
#include "common/ioresult.h"
#include "common/keyboard.h"
#include "common/testing/headless.h"
#include "common/utf8.h"
#include "config/settings.h"
#include "editor/text/line_store.h"
#include "editor/core/movement.h"
#include "common/platform.h"
#include "editor/files/emergency_save.h"
#include "editor/files/journal.h"
#include "editor/files/load.h"
#include "editor/text/overflow.h"
#include "editor/files/save.h"
#include "editor/files/tests/files_fixture.h"

namespace fs = std::filesystem;

namespace {

class HostFilesTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    Settings.Compression = false;
  }
  void TearDown() override {
    for (TextChannel* ch : {&IoChannel, &OverflowChannel})
      if (IsOpen(*ch)) CloseText(*ch);
    DiscardIoResult();
    FilesTest::TearDown();
  }

  std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The first line in memory gets a new text, as an edit would.
  void EditFirstLine(const std::string& text) {
    StoreLineText(FirstLine(Ed.Active.TopLine), text);
    Ed.Active.Modified = true;
  }
  SaveOutcome SaveUnderOwnName() {
    HeadlessKeys({Key::Enter});
    return SaveCommand();
  }
  std::string TextOfScreenWhenStuck(void (*f)()) {
    return ScreenWhileWaiting([&] { f(); });
  }
};

// Another entry planted after the load under the name as typed (an exact
// match of case wins a later lookup) must not receive the save.
TEST_F(HostFilesTest, ASaveGoesToTheFileTheTextWasLoadedFrom) {
  WriteFile("notes.txt", "mine\r\n");
  WriteFile("victim", "not yours\r\n");
  ASSERT_TRUE(LoadFromCommandLine("notes.txt"));
  fs::create_symlink(dir_ / "victim", dir_ / "NOTES.TXT");
  EditFirstLine("edited");
  EXPECT_EQ(SaveUnderOwnName(), SaveOutcome::Saved);
  EXPECT_EQ(Read(dir_ / "notes.txt"), "edited\r\n");
  EXPECT_EQ(Read(dir_ / "victim"), "not yours\r\n");
  EXPECT_TRUE(fs::is_symlink(dir_ / "NOTES.TXT"));

  // A later change of directory does not move the saves either.
  fs::create_directory(dir_ / "elsewhere");
  fs::current_path(dir_ / "elsewhere");
  EditFirstLine("again");
  SaveUnderOwnName();
  fs::current_path(dir_);
  EXPECT_EQ(Read(dir_ / "notes.txt"), "again\r\n");
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere" / "notes.txt"));
}

// The backup is made beside the file the save replaces, wherever the current
// directory has gone since the load: a file of the backup's name in the new
// directory (another file's backup) is left as it was.
TEST_F(HostFilesTest, TheBackupLiesBesideTheFileAfterAChangeOfDirectory) {
  WriteFile("notes.txt", "first\r\n");
  fs::create_directory(dir_ / "elsewhere");
  WriteFile("elsewhere/notes.bck", "someone else's backup\r\n");
  ASSERT_TRUE(LoadFromCommandLine("notes.txt"));
  fs::current_path(dir_ / "elsewhere");
  EditFirstLine("second");
  EXPECT_EQ(SaveUnderOwnName(), SaveOutcome::Saved);
  fs::current_path(dir_);
  EXPECT_EQ(Read(dir_ / "notes.txt"), "second\r\n");
  EXPECT_EQ(Read(dir_ / "notes.bck"), "first\r\n");
  EXPECT_EQ(Read(dir_ / "elsewhere" / "notes.bck"), "someone else's backup\r\n");
}

// The overflow file is read through the descriptor it was made with: a file
// planted under its name (in either case) adds nothing to the text.
TEST_F(HostFilesTest, TheOverflowFileCannotBeSwappedBehindTheEditor) {
  UseOverflowStore();
  const std::vector<std::string> text = Numbered(800);
  WriteFile("big.txt", Joined(text));
  LeaveRoomFor(200);
  ASSERT_TRUE(LoadFromCommandLine("big.txt"));
  FileState& f = Ed.Active;
  ASSERT_FALSE(f.OverflowName.empty());
  const std::string host = HostPath(f.OverflowName);
  fs::rename(host, dir_ / "moved.tmp");
  WriteFile(fs::path(host).filename(), "planted 1\r\nplanted 2\r\n");
  std::string upper = fs::path(host).filename().string();
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  WriteFile(upper, "PLANTED\r\n");

  for (int i = 0; i < 200 && f.NextFileLine > 0; ++i) PageDown();
  ASSERT_EQ(f.NextFileLine, 0);
  ASSERT_GT(f.LinesBefore, 0);
  EXPECT_EQ(f.LinesBefore + f.LastLine->number, 800);
  EXPECT_EQ(LineText(f.LastLine), text.back());
  EXPECT_EQ(SaveUnderOwnName(), SaveOutcome::Saved);
  EXPECT_EQ(Read(dir_ / "big.txt"), Joined(text));
  // Quitting removes only the file the store made, under whatever name it
  // has now not at all: the planted files stay.
  DeleteOverflowFiles();
  EXPECT_TRUE(fs::exists(host));
  EXPECT_TRUE(fs::exists(dir_ / upper));
  EXPECT_TRUE(fs::exists(dir_ / "moved.tmp"));
}

// An overflow file shortened behind the editor is no longer the text: a
// save over the user's file is refused, a save under another name still
// writes what there is.
TEST_F(HostFilesTest, AShortenedOverflowFileIsNeverSavedOverTheUsersFile) {
  UseOverflowStore();
  const std::vector<std::string> text = Numbered(1800);
  WriteFile("small.txt", Joined(text));
  LeaveRoomFor(300);
  ASSERT_TRUE(LoadFromCommandLine("small.txt"));
  FileState& f = Ed.Active;
  ASSERT_EQ(truncate(HostPath(f.OverflowName).c_str(), 6000), 0);
  for (int i = 0; i < 40; ++i) PageDown();
  EXPECT_TRUE(f.OverflowDamaged);
  std::string screen = ScreenWhileWaiting([] {
    HeadlessKeys({Key::Enter});
    SaveCommand();
  });
  EXPECT_NE(screen.find("Overflow file not readable -- save refused!"), std::string::npos) << screen;
  HeadlessKeys({Key::Enter, Key::Esc});
  EXPECT_EQ(SaveCommand(), SaveOutcome::Refused);
  EXPECT_EQ(Read(dir_ / "small.txt"), Joined(text));

  // Under another name: what is there is written.
  HeadlessType("copy.txt");
  HeadlessKeys({Key::Enter});
  EXPECT_EQ(SaveCommand(), SaveOutcome::Copied);
  EXPECT_TRUE(fs::exists(dir_ / "copy.txt"));
}

// Devices and pipes are not texts: the dialog says so and asks again, the
// loader never blocks on a pipe without a writer, and a save never puts a
// plain file in their place.
TEST_F(HostFilesTest, DevicesAndPipesAreNeitherLoadedNorReplaced) {
  ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  WriteFile("ok.txt", "fine\r\n");
  for (const char* name : {"pipe", "/dev/zero"}) {
    SCOPED_TRACE(name);
    HeadlessStart();
    HeadlessType("ok.txt");
    HeadlessKeys({Key::Enter});
    EXPECT_TRUE(LoadFromCommandLine(DosFromHostArg(name)));
    EXPECT_EQ(Ed.Active.FileName, "OK.TXT");
    EXPECT_EQ(Texts(), std::vector<std::string>{"fine"});
    EXPECT_EQ(HeadlessBeeps(), 1);
  }

  // Handed to the loader itself (the name changed after the dialog): not
  // opened, so no hang and no endless read.
  FreeLines(Ed.Active.TopLine, Ed.Active.LastLine, ChainFrom::First);
  Ed.Active.FileName = "PIPE";
  AssignText(IoChannel, "PIPE");
  LoadFile();
  EXPECT_EQ(Texts(), std::vector<std::string>{""});

  // A save under the pipe's name is refused; the pipe stays a pipe.
  Ed.Active.FileName = "OK.TXT";
  EditFirstLine("text");
  std::string screen = ScreenWhileWaiting([] {
      HeadlessType("pipe");
    HeadlessKeys({Key::Enter});
    SaveCommand();
  });
  EXPECT_NE(screen.find("Not a regular file -- save refused!"), std::string::npos) << screen;
  struct stat st;
  ASSERT_EQ(lstat((dir_ / "pipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  // A device node (as root a save over /dev/null would replace the
  // system's): refused, the node stays.
  if (mknod((dir_ / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    screen = ScreenWhileWaiting([] {
      HeadlessType("null");
      HeadlessKeys({Key::Enter});
      SaveCommand();
    });
    EXPECT_NE(screen.find("Not a regular file -- save refused!"), std::string::npos) << screen;
    ASSERT_EQ(lstat((dir_ / "null").c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
}

// Every overflow file is made new, never through a link; once the names of
// the time of day are all taken, a name no one could have taken ahead.
TEST_F(HostFilesTest, TakenOverflowNamesGiveWayToUnpredictableOnes) {
  UseOverflowStore();
  WriteFile("victim", "keep\r\n");
  std::vector<std::string> planted = {"t091505.tmp"};
  for (char a = 'a'; a <= 'z'; ++a) planted.push_back(std::string("t09150") + a + ".tmp");
  for (char a = 'a'; a <= 'z'; ++a)
    for (char b = 'a'; b <= 'z'; ++b) planted.push_back(std::string("t0915") + a + b + ".tmp");
  for (const std::string& n : planted) fs::create_symlink(dir_ / "victim", dir_ / n);
  MakeText({"a"}, "A.TXT");
  UpdateOverflow(OverflowRewrite::Always);  // the text's first need of an overflow file
  const std::string name = Ed.Active.OverflowName;
  EXPECT_TRUE(std::regex_match(name, std::regex(R"(C:.*\\T[0-9A-Z]{6}\.TMP)"))) << name;
  struct stat st;
  ASSERT_EQ(lstat(HostPath(name).c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Read(dir_ / "victim"), "keep\r\n");
  for (const std::string& n : planted) EXPECT_TRUE(fs::is_symlink(dir_ / n)) << n;
}

// A current directory that cannot take new files sends the overflow file to
// $TMPDIR: one that refuses them, and one removed while the editor runs
// (whose name the system no longer knows: it is not the root directory).
TEST_F(HostFilesTest, TheOverflowFileGoesToTheTemporaryDirectoryWhenTheCurrentOneCannotTakeIt) {
  fs::create_directory(dir_ / "tmp");
  const char* old = getenv("TMPDIR");
  const std::string saved = old ? old : "";
  setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
  const struct {
    const char* what;
    bool removed;
  } cases[] = {{"a directory that takes no file", false}, {"a removed directory", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetEditor();
    UseOverflowStore();
    if (c.removed) {
      fs::create_directory(dir_ / "gone");
      fs::current_path(dir_ / "gone");
      fs::remove(dir_ / "gone");
    } else {
      fs::current_path("/proc/self");
    }
    MakeText({"a"}, "A.TXT");
    UpdateOverflow(OverflowRewrite::Always);  // the text's first need of an overflow file
    fs::current_path(dir_);
    ASSERT_TRUE(IsHeld(Ed.Active.Overflow));
    EXPECT_EQ(fs::path(Ed.Active.Overflow.path).parent_path(), fs::canonical(dir_ / "tmp"));
    EXPECT_TRUE(fs::exists(Ed.Active.Overflow.path));
    DeleteOverflowFiles();
    // Only the (empty) register of temporary files is left there.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir_ / "tmp")) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"rix24-" + std::to_string(geteuid())});
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp" / left.front()));
  }
  if (old) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
}

// A file with other names is written where it is, after its backup, so that
// every name sees the new text; the backup is a copy of the old one.
TEST_F(HostFilesTest, AHardLinkedFileIsWrittenInPlaceAfterItsBackup) {
  WriteFile("a.txt", "old\r\n");
  fs::create_hard_link(dir_ / "a.txt", dir_ / "other-name");
  ASSERT_TRUE(LoadFromCommandLine("a.txt"));
  EditFirstLine("new");
  EXPECT_EQ(SaveUnderOwnName(), SaveOutcome::Saved);
  EXPECT_EQ(Read(dir_ / "a.txt"), "new\r\n");
  EXPECT_EQ(Read(dir_ / "other-name"), "new\r\n");
  EXPECT_EQ(Read(dir_ / "a.bck"), "old\r\n");
  EXPECT_TRUE(fs::equivalent(dir_ / "a.txt", dir_ / "other-name"));
}

// A save keeps the owner and group of the file it replaces when it may (as
// root it may give any).
TEST_F(HostFilesTest, ASaveKeepsTheOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  WriteFile("theirs.txt", "old\r\n");
  ASSERT_EQ(chown((dir_ / "theirs.txt").c_str(), 4321, 4322), 0);
  ASSERT_TRUE(LoadFromCommandLine("theirs.txt"));
  EditFirstLine("new");
  SaveUnderOwnName();
  struct stat st;
  ASSERT_EQ(stat((dir_ / "theirs.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 4322u);
  EXPECT_EQ(Read(dir_ / "theirs.txt"), "new\r\n");
}

// The new file of a save left behind by a killed editor goes at the next
// save in its directory; one that a running editor holds stays.
TEST_F(HostFilesTest, StaleSaveFilesGoOnesInUseStay) {
  WriteFile(".rix-save-999999-dead01", std::string(100, 'x'));
  WriteFile(".rix-save-999998-busy01", "in use");
  int busy = open((dir_ / ".rix-save-999998-busy01").c_str(), O_RDONLY);
  ASSERT_GE(busy, 0);
  ASSERT_EQ(flock(busy, LOCK_EX), 0);
  WriteFile(".rix-save-notes", "a user's own file of a similar name");
  WriteFile("a.txt", "a\r\n");
  ASSERT_TRUE(LoadFromCommandLine("a.txt"));
  EditFirstLine("b");
  SaveUnderOwnName();
  close(busy);
  EXPECT_FALSE(fs::exists(dir_ / ".rix-save-999999-dead01"));
  EXPECT_TRUE(fs::exists(dir_ / ".rix-save-999998-busy01"));
  EXPECT_TRUE(fs::exists(dir_ / ".rix-save-notes"));
  EXPECT_EQ(Read(dir_ / "a.txt"), "b\r\n");
}

}  // namespace

namespace {

// Ends the program by a signal's code when a test sets TerminationSignal;
// puts the flag back afterwards.
class SignalTest : public HostFilesTest {
 protected:
  void SetUp() override {
    HostFilesTest::SetUp();
    // As start-up sets them: the emergency save before the overflow files go.
    AddExitHook(EmergencySave);
    AddExitHook(DeleteOverflowFiles);
  }
  void TearDown() override {
    TerminationSignal = 0;
    HostFilesTest::TearDown();
  }
  // Runs f and returns the exit code it ended the program with (-1: it did not).
  template <class F>
  int ExitCodeOf(F f) {
    try {
      f();
    } catch (const HeadlessExit& e) {
      return e.code;
    }
    return -1;
  }
};

// Long work that waits for no key still ends with the signal: loading,
// spilling into the overflow file, saving, reading the overflow file back.
TEST_F(SignalTest, LongWorkEndsWithTheSignal) {
  UseOverflowStore();
  const std::vector<std::string> text = Numbered(3000);
  WriteFile("big.txt", Joined(text));
  struct Case {
    const char* what;
    int signal;
    void (*work)();
  };
  const Case cases[] = {
      {"load", SIGTERM, [] { LoadFile(); }},
      {"save", SIGHUP, [] {
         HeadlessKeys({Key::Enter});
         SaveCommand();
       }},
      {"page", SIGTERM, [] { PageDown(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReleaseFiller();
    FreeText(Ed.Active);
    LeaveRoomFor(200);
    ASSERT_TRUE(LoadFromCommandLine("big.txt"));
    Ed.Active.Modified = true;
    for (int i = 0; i < 8; ++i) PageDown();  // the window well inside the text
    if (std::string(c.what) == "load") {
      FreeLines(Ed.Active.TopLine, Ed.Active.LastLine, ChainFrom::First);
      DeleteOverflowFiles();
    }
    TerminationSignal = c.signal;
    EXPECT_EQ(ExitCodeOf(c.work), 128 + c.signal);
    TerminationSignal = 0;
    InitScreenStack();
    for (TextChannel* ch : {&IoChannel, &OverflowChannel})
      if (IsOpen(*ch)) {
        if (!ch->tempPath.empty()) AbortSafeSave(*ch); else CloseText(*ch);
      }
    DiscardIoResult();
    Ed.Active.TopLine = Ed.Active.LastLine = Ed.Active.CurLine = nullptr;
    DeleteOverflowFiles();
  }
  EXPECT_EQ(Read(dir_ / "big.txt"), Joined(text));  // the cut save left the file alone
}

// On the signal's way out, a changed text goes whole (overflow file and
// memory) into a new NAME.SAV beside its file; the file stays as it was.
TEST_F(SignalTest, TheEmergencySaveWritesTheWholeTextBesideTheFile) {
  UseOverflowStore();
  std::vector<std::string> text = Numbered(1200);
  WriteFile("notes.txt", Joined(text));
  LeaveRoomFor(300);
  ASSERT_TRUE(LoadFromCommandLine("notes.txt"));
  for (int i = 0; i < 30; ++i) PageDown();
  FileState& f = Ed.Active;
  ASSERT_GT(f.LinesBefore, 0);
  StoreLineText(f.CurLine, "changed");
  f.Modified = true;
  std::vector<std::string> edited = text;
  edited[f.LinesBefore + f.CurLine->number - 1] = "changed";
  WriteFile("notes.sav", "someone else's\r\n");  // taken: the next name is used

  TerminationSignal = SIGHUP;
  EXPECT_EQ(ExitCodeOf([] { ProgramExit(128 + SIGHUP); }), 128 + SIGHUP);
  EXPECT_EQ(Read(dir_ / "notes.sa1"), Joined(edited));
  EXPECT_EQ(Read(dir_ / "notes.sav"), "someone else's\r\n");
  EXPECT_EQ(Read(dir_ / "notes.txt"), Joined(text));
  EXPECT_EQ(ScreenRow(1).substr(0, 25), "Changes to NOTES.TXT save");
  EXPECT_NE(ScreenRow(1).find("NOTES.SA1"), std::string::npos) << ScreenRow(1);

  // A normal end saves nothing.
  TerminationSignal = 0;
  fs::remove(dir_ / "notes.sa1");
  EmergencySave();
  EXPECT_FALSE(fs::exists(dir_ / "notes.sa1"));
}

// A UTF-8 host name in the closing text shows as its characters, 80 of them
// a row (not the PC glyphs of its bytes, not cut inside a character).
TEST_F(SignalTest, TheClosingTextShowsAUtf8NameAsItsCharacters) {
  const std::string name = "gr\xC3\xBC\xC3\x9F""e_an_die_f\xC3\xBCnf_s\xC3\xBC\xC3\x9F""en_\xC3\xBC""berraschungen.txt";
  WriteFile(name, "eins\n");
  ASSERT_TRUE(LoadFromCommandLine(name));
  StoreLineText(Ed.Active.CurLine, "zwei");
  Ed.Active.Modified = true;
  const std::string fileName = Ed.Active.FileName;
  TerminationSignal = SIGHUP;
  EXPECT_EQ(ExitCodeOf([] { ProgramExit(128 + SIGHUP); }), 128 + SIGHUP);
  TerminationSignal = 0;
  EXPECT_EQ(Read(dir_ / (name + ".sav")), "zwei\n");
  const std::string said = "Changes to " + fileName + " saved in " + DosFromHostPath((dir_ / (name + ".sav")).string());
  ASSERT_GT(Utf8Cells(said), 80u);
  std::string shown;
  for (int row = 1; row <= 3; ++row) shown += ScreenRowUtf8(row);
  EXPECT_EQ(shown.substr(0, said.size()), said);
  EXPECT_EQ(ScreenRowUtf8(1), said.substr(0, Utf8CellBytes(said, 80)));
  Ed.Active.TopLine = Ed.Active.LastLine = Ed.Active.CurLine = nullptr;
}

// A text whose emergency save fails everywhere keeps its overflow file, and
// the closing text says where it is; "overflow file kept" only when that
// file holds every change (memory in step with it).
TEST_F(SignalTest, AFailedEmergencySaveKeepsTheOverflowFile) {
  struct Case {
    const char* what;
    bool inStep;
    const char* says;
  } cases[] = {{"memory in step", true, "NOT saved; overflow file kept: "},
               {"changes only in memory", false, "NOT saved; overflow file kept without the latest changes: "}};
  ScopedEnv tmp("TMPDIR", "/proc/self"), home("HOME", "/proc/self");  // no copy can be made there either
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseOverflowStore();
    ReleaseFiller();
    FreeText(Ed.Active);
    WriteFile("notes.txt", Joined(Numbered(1200)));
    LeaveRoomFor(300);
    ASSERT_TRUE(LoadFromCommandLine("notes.txt"));
    FileState& f = Ed.Active;
    StoreLineText(f.CurLine, "changed");
    f.Modified = true;
    if (c.inStep) UpdateOverflow(OverflowRewrite::Always);
    ASSERT_EQ(InStep(f), c.inStep);
    const std::string overflow = f.Overflow.path;
    // No new file can be made beside the text.
    f.Host.path = "/proc/self/notes.txt";
    TerminationSignal = SIGTERM;
    EXPECT_EQ(ExitCodeOf([] { ProgramExit(128 + SIGTERM); }), 128 + SIGTERM);
    TerminationSignal = 0;
    EXPECT_TRUE(fs::exists(overflow));
    EXPECT_NE(ScreenRow(1).find(c.says), std::string::npos) << ScreenRow(1);
    if (c.inStep) {
      std::vector<std::string> edited = Numbered(1200);
      edited[0] = "changed";
      EXPECT_EQ(Read(overflow), Joined(edited));
    }
    fs::remove(overflow);
    Ed.Active.TopLine = Ed.Active.LastLine = Ed.Active.CurLine = nullptr;
  }
}

// A name with no room for ".sav" (a component of 252 characters) gets no
// copy anywhere; the crash journal then holds the work, and the closing text
// says so rather than that the changes are lost.
TEST_F(SignalTest, WithoutACopyTheClosingTextSaysTheJournalKeepsTheWork) {
  const std::string name = std::string(248, 'n') + ".txt";
  fs::create_directories(dir_ / "state");
  ScopedEnv state("XDG_STATE_HOME", (dir_ / "state").c_str());
  ScopedEnv tmp("TMPDIR", "/proc/self"), home("HOME", "/proc/self");
  WriteFile(name, "one\n");
  ASSERT_TRUE(LoadFromCommandLine(name));
  StartJournals();
  StoreLineText(Ed.Active.CurLine, "two");
  Ed.Active.Modified = true;
  TerminationSignal = SIGHUP;
  EXPECT_EQ(ExitCodeOf([] { ProgramExit(128 + SIGHUP); }), 128 + SIGHUP);
  TerminationSignal = 0;
  StopJournals();
  std::string shown;
  for (int row = 1; row <= 5; ++row) shown += ScreenRowUtf8(row);
  EXPECT_NE(shown.find(" kept in the crash journal for the next start"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("NOT saved"), std::string::npos) << shown;
  EXPECT_FALSE(fs::is_empty(dir_ / "state" / "rix24")) << "the journal stays for the next start";
  Ed.Active.TopLine = Ed.Active.LastLine = Ed.Active.CurLine = nullptr;
}

// Where the copy cannot go beside the file (its directory is gone), it goes
// to $TMPDIR, else to the home directory; the closing text names the very
// place, on as many rows as it takes. A text that is no DOS text keeps its
// whole name in the copy's (foo.c gives foo.c.sav).
TEST_F(SignalTest, TheEmergencyCopyGoesWhereItCanAndTheClosingTextSaysWhere) {
  const std::string longName(70, 'h');
  fs::create_directories(dir_ / "tmp");
  fs::create_directories(dir_ / longName);
  struct Case {
    const char* what;
    std::string tmpdir;
    fs::path where;
  } cases[] = {{"in $TMPDIR", (dir_ / "tmp").string(), dir_ / "tmp"},
               {"in the home directory", "/proc/self", dir_ / longName}};
  ScopedEnv home("HOME", (dir_ / longName).c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv tmp("TMPDIR", c.tmpdir.c_str());
    fs::create_directories(dir_ / "gone");
    WriteFile("gone/notes.c", "int x;\n");
    FreeText(Ed.Active);
    ASSERT_TRUE(LoadFromCommandLine("gone/notes.c"));
    const std::string name = Ed.Active.FileName;
    StoreLineText(Ed.Active.CurLine, "int y;");
    Ed.Active.Modified = true;
    fs::remove_all(dir_ / "gone");
    TerminationSignal = SIGHUP;
    EXPECT_EQ(ExitCodeOf([] { ProgramExit(128 + SIGHUP); }), 128 + SIGHUP);
    TerminationSignal = 0;
    EXPECT_EQ(Read(c.where / "notes.c.sav"), "int y;\n");
    const std::string said = "Changes to " + name + " saved in " + DosFromHostPath((c.where / "notes.c.sav").string());
    std::string shown;
    for (int row = 1; row <= 3; ++row) shown += ScreenRow(row);
    EXPECT_EQ(shown.substr(0, said.size()), said) << "the whole name, on the rows it takes";
    fs::remove(c.where / "notes.c.sav");
    Ed.Active.TopLine = Ed.Active.LastLine = Ed.Active.CurLine = nullptr;
  }
}

}  // namespace

namespace {

// Names as this host holds them: signs, blanks, a leading dot, "/" between
// components, absolute paths through such directories; an entry whose case
// matches the name as typed is the one taken.
TEST_F(HostFilesTest, HostNamesOpenTheFilesTheyName) {
  fs::create_directories(dir_ / "my-app" / "test data");
  WriteFile("my-app/CMakeLists.txt", "cmake\r\n");
  WriteFile("my-app/test data/big_1.txt", "big\r\n");
  WriteFile(".bashrc", "rc\n");
  WriteFile("dup.txt", "lower\r\n");
  WriteFile("DUP.TXT", "upper\r\n");
  const struct {
    std::string name;
    std::vector<std::string> text;
  } cases[] = {
      {"my-app/CMakeLists.txt", {"cmake"}},
      {(dir_ / "my-app" / "test data" / "big_1.txt").string(), {"big"}},
      {".bashrc", {"rc"}},
      {"dup.txt", {"lower"}},
      {"DUP.TXT", {"upper"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessStart();
    ASSERT_TRUE(LoadFromCommandLine(DosFromHostArg(c.name)));
    EXPECT_EQ(Texts(), c.text);
    EXPECT_EQ(HeadlessBeeps(), 0);
  }
  // The save of the lower-case one goes to it, not to its upper-case twin.
  HeadlessStart();
  ASSERT_TRUE(LoadFromCommandLine("dup.txt"));
  EditFirstLine("saved");
  SaveUnderOwnName();
  EXPECT_EQ(Read(dir_ / "dup.txt"), "saved\r\n");
  EXPECT_EQ(Read(dir_ / "DUP.TXT"), "upper\r\n");
}

// A name the user gives is a host name, never cut nor rewritten: a long
// absolute one from the command line or typed at the prompt (whose field
// scrolls) opens that file, and its saves go back there. Only a name longer
// than the host takes is refused with a message (the question comes again).
TEST_F(HostFilesTest, LongNamesTheUserGivesOpenAsTheyAre) {
  fs::path deep = dir_;
  for (int i = 0; i < 6; ++i) deep /= std::string(18, static_cast<char>('a' + i));
  fs::create_directories(deep);
  fs::create_directory(dir_ / "elsewhere");
  fs::current_path(dir_ / "elsewhere");
  const fs::path file = deep / "long notes.txt";
  std::ofstream(file, std::ios::binary) << "deep\r\n";
  const std::string absolute = file.string();
  ASSERT_GT(absolute.size(), 119u);
  const std::string dosName = UpperCaseName(DosFromHostArg(absolute));

  ASSERT_TRUE(LoadFromCommandLine(DosFromHostArg(absolute)));
  EXPECT_EQ(Ed.Active.FileName, dosName);
  EXPECT_EQ(Texts(), std::vector<std::string>{"deep"});
  // The message row shows its end, clear of the clock.
  const std::string shown = "...\\EEEEEEEEEEEEEEEEEE\\FFFFFFFFFFFFFFFFFF\\LONG NOTES.TXT";
  EXPECT_EQ(ScreenText(24, 1, 62), shown + std::string(62 - shown.size(), ' '));
  EXPECT_EQ(ScreenText(24, 63, 80), std::string(18, ' '));
  EditFirstLine("edited");
  EXPECT_EQ(SaveUnderOwnName(), SaveOutcome::Saved);  // "Save file: " proposes the whole name
  EXPECT_EQ(Read(file), "edited\r\n");
  for (const auto& e : fs::directory_iterator(dir_ / "elsewhere"))  // no stray, cut file
    EXPECT_TRUE(std::regex_match(e.path().filename().string(), std::regex("t[0-9]{6}\\.tmp"))) << e.path();

  // Typed at the prompt: the field shows the end of what was typed.
  HeadlessStart();
  Ed.Active.Modified = false;
  HeadlessType(DosFromHostArg(absolute));
  HeadlessKeys({});
  std::string field;
  try {
    EnterFileName();
  } catch (const HeadlessScriptDry&) {
    field = ScreenText(24, 17, 80);
  }
  EXPECT_EQ(field, DosFromHostArg(absolute).substr(DosFromHostArg(absolute).size() - 63) + " ");
  EXPECT_EQ(WhereX(), 80);
  HeadlessStart();
  HeadlessType(DosFromHostArg(absolute));
  HeadlessKeys({Key::Enter});
  ASSERT_TRUE(EnterFileName());
  EXPECT_EQ(Ed.Active.FileName, dosName);
  EXPECT_EQ(Texts(), std::vector<std::string>{"edited"});

  // Longer than the host takes a path: refused, and the next answer is taken.
  const std::string far = "/" + std::string(HostNameMax, 'z') + "/b.txt";
  HeadlessStart();
  HeadlessType("a.txt");
  HeadlessKeys({Key::Enter});
  ASSERT_TRUE(LoadFromCommandLine(DosFromHostArg(far)));
  EXPECT_EQ(Ed.Active.FileName, "A.TXT");
  EXPECT_EQ(HeadlessBeeps(), 1);  // "File name too long!"
  fs::current_path(dir_);
}

}  // namespace

namespace {

// Temporary files left by an editor killed with kill -9 go at the next
// start: exactly the files its register lists (same inode), never a file
// that took such a name since, never those of a running editor.
TEST_F(HostFilesTest, StaleTemporaryFilesGoOnesInUseStay) {
  fs::create_directory(dir_ / "tmp");
  const char* old = getenv("TMPDIR");
  const std::string saved = old ? old : "";
  setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);

  // This editor's own overflow file is listed while held.
  UseOverflowStore();
  MakeText({"a"}, "A.TXT");
  UpdateOverflow(OverflowRewrite::Always);  // the text's first need of an overflow file
  const std::string mine = Ed.Active.Overflow.path;

  // A killed editor's register: one file still its own, one whose name
  // another file took since.
  WriteFile("t000001.tmp", "stale");
  WriteFile("t000002.tmp", "someone's new file");
  struct stat s1, s2;
  ASSERT_EQ(stat((dir_ / "t000001.tmp").c_str(), &s1), 0);
  ASSERT_EQ(stat((dir_ / "t000002.tmp").c_str(), &s2), 0);
  const fs::path reg = dir_ / "tmp" / ("rix24-" + std::to_string(geteuid()));
  ASSERT_TRUE(fs::is_directory(reg));
  std::ofstream(reg / "999999") << s1.st_dev << " " << s1.st_ino << " " << (dir_ / "t000001.tmp").string() << "\n"
                                << s2.st_dev << " " << s2.st_ino + 1 << " " << (dir_ / "t000002.tmp").string() << "\n";
  // A running editor's register (its lock is held) with a file of its own.
  WriteFile("t000003.tmp", "in use");
  struct stat s3;
  ASSERT_EQ(stat((dir_ / "t000003.tmp").c_str(), &s3), 0);
  std::ofstream(reg / "999998") << s3.st_dev << " " << s3.st_ino << " " << (dir_ / "t000003.tmp").string() << "\n";
  int busy = open((reg / "999998").c_str(), O_RDONLY);
  ASSERT_GE(busy, 0);
  ASSERT_EQ(flock(busy, LOCK_EX), 0);

  RemoveStaleTempFiles();
  close(busy);
  if (old) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
  EXPECT_FALSE(fs::exists(dir_ / "t000001.tmp"));
  EXPECT_TRUE(fs::exists(dir_ / "t000002.tmp"));
  EXPECT_TRUE(fs::exists(dir_ / "t000003.tmp"));
  EXPECT_FALSE(fs::exists(reg / "999999"));
  EXPECT_TRUE(fs::exists(reg / "999998"));
  EXPECT_TRUE(fs::exists(mine));  // this editor's own file stays
  DeleteOverflowFiles();
  EXPECT_FALSE(fs::exists(reg / std::to_string(getpid())));  // nothing held: no register
}

}  // namespace
