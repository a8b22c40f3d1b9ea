// The crash journal and the recovery at a load: a journal only for a text
// with unsaved changes, written at most once a second and gone after a save
// or a close without the changes; the question of a later start with each
// answer; a file changed on disk since; an emergency copy; a journal
// directory that cannot be made. "An earlier run that died" is a child
// process that edits and ends without its clean-up.
#include "editor/files/journal.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "common/journal_file.h"
#include "editor/text/text_change.h"
#include "editor/files/emergency_save.h"
#include "editor/files/recovery.h"
#include "editor/files/save.h"
#include "editor/files/tests/files_fixture.h"

namespace {

namespace fs = std::filesystem;

class JournalTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    const char* old = getenv("XDG_STATE_HOME");
    hadState_ = old != nullptr;
    if (old) oldState_ = old;
    stateDir_ = (dir_ / "state").string();
    setenv("XDG_STATE_HOME", stateDir_.c_str(), 1);
    StartJournals();
  }
  void TearDown() override {
    StopJournals();
    if (hadState_)
      setenv("XDG_STATE_HOME", oldState_.c_str(), 1);
    else
      unsetenv("XDG_STATE_HOME");
    FilesTest::TearDown();
  }

  // The journals on disk.
  std::vector<std::string> Journals() {
    std::vector<std::string> names;
    const std::filesystem::path d = std::filesystem::path(stateDir_) / "rix24";
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(d, ec))
      if (e.path().extension() == ".rj") names.push_back(e.path().filename().string());
    return names;
  }

  // An earlier run: a child process loads name, runs work, writes its
  // journal and dies without its clean-up.
  void EarlierRunDies(const std::string& name, const std::function<void()>& work) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      bool ok = LoadFromCommandLine(name);
      work();
      ok = ok && WriteJournalNow(Ed.Active);
      _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  // The lines of the active text in memory.
  static std::vector<std::string> Lines() {
    std::vector<std::string> v;
    for (const LineRec* l = FirstLine(Ed.Active.TopLine); l; l = l->next) v.push_back(LineText(l));
    return v;
  }

  // Runs the idle work as the key wait does, after ms of the work clock.
  static int TickAfter(int ms) {
    HeadlessPresenter().delay(ms);
    return JournalTick();
  }

  std::string stateDir_, oldState_;
  bool hadState_ = false;
};

// The earlier run's change: "two" becomes "TWO!" and a line goes in after it.
void ChangeSecondLine() {
  PerformCommand(Key::Down);
  PerformCommand(Key::End);
  PerformCommand('!');
  LineRec* l = Ed.Active.CurLine;
  SetText(Ed.Active, l, "TWO!");
  PerformCommand(Key::End);
  PerformCommand(Key::Enter);
  for (char c : std::string("inserted")) PerformCommand(static_cast<uint16_t>(c));
}
const std::vector<std::string> Disk = {"one", "two", "three"};
const std::vector<std::string> Changed = {"one", "TWO!", "inserted", "three"};

TEST_F(JournalTest, OnlyUnsavedChangesHaveAJournalAtMostOneWriteASecond) {
  WriteFile("notes.txt", Joined(Disk));
  ASSERT_TRUE(LoadFromCommandLine("notes.txt"));
  // Moving about changes nothing: no journal.
  PerformCommand(Key::Down);
  EXPECT_EQ(TickAfter(5000), -1);
  EXPECT_TRUE(Journals().empty());
  // The first change is written at the next wait.
  PerformCommand('x');
  JournalTick();
  ASSERT_EQ(Journals().size(), 1u);
  const std::string path = stateDir_ + "/rix24/" + Journals()[0];
  const auto size1 = std::filesystem::file_size(path);
  // Another change half a second later waits for the second to be over.
  PerformCommand('y');
  const int again = TickAfter(500);
  EXPECT_GT(again, 0);
  EXPECT_LE(again, 500);
  EXPECT_EQ(std::filesystem::file_size(path), size1);
  EXPECT_EQ(TickAfter(again), -1);
  const auto size2 = std::filesystem::file_size(path);
  EXPECT_GT(size2, size1);
  // Nothing changed since: nothing written.
  TickAfter(3000);
  EXPECT_EQ(std::filesystem::file_size(path), size2);
  // Keys typed ahead put the write off, but not beyond 1.5 s after the change.
  PerformCommand('w');
  HeadlessPresenter().delay(1000);
  EXPECT_EQ(JournalTick(true), 500);
  EXPECT_EQ(std::filesystem::file_size(path), size2);
  HeadlessPresenter().delay(500);
  EXPECT_EQ(JournalTick(true), -1);
  EXPECT_GT(std::filesystem::file_size(path), size2);
  // Saved: the journal goes.
  HeadlessKeys({Key::Enter});
  SaveFile(Ed.Active.FileName, Ed.Active.BackupName);
  ASSERT_FALSE(Ed.Active.Modified);
  JournalTick();
  EXPECT_TRUE(Journals().empty());
  // Changed again, then closed with N at "Save changes": gone too.
  PerformCommand('z');
  JournalTick();
  EXPECT_EQ(Journals().size(), 1u);
  HeadlessKeys({'n'});
  PerformCommand(Key::Esc);
  JournalTick();
  EXPECT_TRUE(Journals().empty());
}

// The answers to "Unsaved work found for ...": R rebuilds the text, marked
// modified, and the earlier journal gives way to this run's; L loads the
// file and keeps the work; D asks again and deletes it on Y (N asks the
// first question again).
TEST_F(JournalTest, EachAnswerToTheQuestion) {
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    std::vector<std::string> text;
    bool modified;
    size_t earlierJournalsLeft;
  };
  const Case cases[] = {
      {"R", {'r'}, Changed, true, 0},
      {"L", {'L'}, Disk, false, 1},
      {"Esc is L", {Key::Esc}, Disk, false, 1},
      {"D, Y", {'d', 'y'}, Disk, false, 0},
      {"D, N, then L", {'d', 'n', 'l'}, Disk, false, 1},
      {"a key that is no answer, then R", {'x', 'R'}, Changed, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(stateDir_);
    WriteFile("notes.txt", Joined(Disk));
    ASSERT_NO_FATAL_FAILURE(EarlierRunDies("notes.txt", ChangeSecondLine));
    ASSERT_EQ(Journals().size(), 1u);
    const std::string earlier = Journals()[0];
    for (KeyCode k : c.keys) HeadlessKeys({k});
    std::string question;
    HeadlessOnDry(nullptr);
    ASSERT_TRUE(LoadFromCommandLine("notes.txt"));
    EXPECT_EQ(HeadlessKeysLeft(), 0);
    EXPECT_EQ(Lines(), c.text);
    EXPECT_EQ(Ed.Active.FileName, "NOTES.TXT");
    EXPECT_EQ(Ed.Active.Modified, c.modified);
    const std::vector<std::string> now = Journals();
    EXPECT_EQ(std::count(now.begin(), now.end(), earlier), static_cast<long>(c.earlierJournalsLeft));
    // A recovered text has its own journal at once.
    EXPECT_EQ(now.size(), c.earlierJournalsLeft + (c.modified ? 1 : 0));
    DropJournal(Ed.Active);
    FreeActiveText();
  }
}

TEST_F(JournalTest, TheQuestionNamesTheFileAndTheTime) {
  WriteFile("notes.txt", Joined(Disk));
  ASSERT_NO_FATAL_FAILURE(EarlierRunDies("notes.txt", ChangeSecondLine));
  const std::string screen = ScreenWhileWaiting([this] { LoadFromCommandLine("notes.txt"); });
  const std::vector<FoundJournal> found = JournalsFor((dir_ / "notes.txt").string());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NE(screen.find("Unsaved work found for NOTES.TXT from " + ClockTextOf(found[0].stateTime) + " -"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("(R)ecover, (C)ompare, (D)iscard, (L)ater:"), std::string::npos) << screen;
  FreeActiveText();
}

// A host name past ASCII shows as its characters in the box, and a line
// of it is cut between characters, never inside one.
TEST_F(JournalTest, TheQuestionShowsANameOfUtf8AsItsCharacters) {
  const std::string name = "reise_notizen-f\xC3\xBCr_den_winter_und_den_fr\xC3\xBChling_2027.txt";
  WriteFile(name, Joined(Disk));
  ASSERT_NO_FATAL_FAILURE(EarlierRunDies(name, ChangeSecondLine));
  std::string shown;
  try {
    LoadFromCommandLine(name);
  } catch (const HeadlessScriptDry&) {
    for (int r = 1; r <= 25; ++r) shown += ScreenRowUtf8(r) + "\n";
    InitScreenStack();
  }
  EXPECT_NE(shown.find("Unsaved work found for"), std::string::npos) << shown;
  // 50 characters, a line of the box: 52 bytes, counted as cells.
  EXPECT_NE(shown.find("\xE2\x95\x91 REISE_NOTIZEN-F\xC3\xBCR_DEN_WINTER_UND_DEN_FR\xC3\xBCHLING_2027 \xE2\x95\x91"),
            std::string::npos)
      << shown;
  // Not the PC glyphs of its bytes (0xC3 is a box corner there).
  EXPECT_EQ(shown.find("\xE2\x94\x9C"), std::string::npos) << shown;
  FreeActiveText();
}

// Row 24 in UTF-8 at each message's pause.
std::vector<std::string> Utf8RowsAtDelay;
void CaptureUtf8Delay(int ms) {
  Utf8RowsAtDelay.push_back(ScreenRowUtf8(24));
  HeadlessPresenter().delay(ms);
}

// The file of another editor that runs: the message names it as its
// characters, not the PC glyphs of its bytes.
TEST_F(JournalTest, ARunningEditorsUtf8FileIsNamedAsItsCharacters) {
  const std::string name = "\xCF\x89\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1.txt";  // ωμέγα.txt
  WriteFile(name, Joined(Disk));
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    // The other editor: its changes in its journal, alive until told.
    close(done[1]);
    bool ok = LoadFromCommandLine(name);
    ChangeSecondLine();
    char c = ok && WriteJournalNow(Ed.Active) ? 'y' : 'n';
    ok = write(ready[1], &c, 1) == 1 && read(done[0], &c, 1) >= 0;
    _exit(ok ? 0 : 1);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  Utf8RowsAtDelay.clear();
  capture.delay = CaptureUtf8Delay;
  CaptureMessages();
  EXPECT_TRUE(LoadFromCommandLine(name));
  close(done[1]);
  int status = 0;
  EXPECT_EQ(waitpid(other, &status, 0), other);
  for (int fd : {ready[0], ready[1], done[0]}) close(fd);
  const std::string want = "\xCF\x89\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1.TXT is being edited by process " +
                           std::to_string(other);
  ASSERT_FALSE(Utf8RowsAtDelay.empty());
  EXPECT_EQ(Utf8RowsAtDelay[0].substr(0, want.size()), want);
  EXPECT_EQ(Lines(), Disk);  // the file as it is; the other's work stays the other's
  FreeActiveText();
}

// C: the rebuilt text and the file on disk side by side, linked, from their
// first difference.
TEST_F(JournalTest, CompareShowsBothTextsAtTheirFirstDifference) {
  std::vector<std::string> disk = Numbered(60);
  WriteFile("notes.txt", Joined(disk));
  ASSERT_NO_FATAL_FAILURE(EarlierRunDies("notes.txt", [] {
    LineRec* l = FirstLine(Ed.Active.TopLine);
    for (int i = 1; i < 36; ++i) l = l->next;
    SetText(Ed.Active, l, "CHANGED");
    Ed.Active.Modified = true;
  }));
  HeadlessKeys({'c'});
  ASSERT_TRUE(LoadFromCommandLine("notes.txt"));
  EXPECT_EQ(Ed.ScreenMode, Mode::Vertical);
  EXPECT_TRUE(Ed.LinkWindows);
  EXPECT_TRUE(Ed.Active.Modified);
  EXPECT_FALSE(Ed.Other.Modified);
  EXPECT_EQ(LineText(Ed.Active.TopLine), "CHANGED");
  EXPECT_EQ(LineText(Ed.Other.TopLine), "line 36");
  EXPECT_EQ(Ed.Active.TopLine->number, Ed.Other.TopLine->number);
  EXPECT_EQ(Ed.Other.FileName, "NOTES.TXT");
  DropJournal(Ed.Active);
  FreeText(Ed.Other);
  FreeActiveText();
}

// C with the first lines different: both windows from line 1, the cursors on
// it, and the compare's message.
TEST_F(JournalTest, CompareWithTheFirstLinesDifferentStaysOnTheFirstLine) {
  WriteFile("notes.txt", Joined(Numbered(10)));
  ASSERT_NO_FATAL_FAILURE(EarlierRunDies("notes.txt", [] {
    SetText(Ed.Active, FirstLine(Ed.Active.TopLine), "CHANGED line 1");
    Ed.Active.Modified = true;
  }));
  HeadlessKeys({'c'});
  CaptureMessages();
  ASSERT_TRUE(LoadFromCommandLine("notes.txt"));
  ASSERT_FALSE(RowsAtDelay.empty());
  EXPECT_EQ(RowsAtDelay.back().substr(0, 16), "Record not equal");
  EXPECT_EQ(Ed.ScreenMode, Mode::Vertical);
  EXPECT_EQ(LineText(Ed.Active.TopLine), "CHANGED line 1");
  EXPECT_EQ(Ed.Active.CurLine, Ed.Active.TopLine);
  EXPECT_EQ(WhereY(), Ed.Active.Win.Top);
  EXPECT_EQ(LineText(Ed.Other.TopLine), "line 1");
  EXPECT_EQ(Ed.Other.CurLine, Ed.Other.TopLine);
  EXPECT_EQ(Ed.Other.CursorY, Ed.Other.Win.Top);
  DropJournal(Ed.Active);
  FreeText(Ed.Other);
  FreeActiveText();
}

// A file changed on disk since the work was journaled: R gives the text the
// journal held, and a save over the changed file asks first.
TEST_F(JournalTest, AChangedFileStillRecoversAndIsNotWrittenOverUnasked) {
  WriteFile("notes.txt", Joined(Disk));
  ASSERT_NO_FATAL_FAILURE(EarlierRunDies("notes.txt", ChangeSecondLine));
  WriteFile("notes.txt", Joined({"someone", "else", "wrote", "this", "file"}));
  HeadlessKeys({'r'});
  ASSERT_TRUE(LoadFromCommandLine("notes.txt"));
  EXPECT_EQ(Lines(), Changed);
  HeadlessKeys({Key::Enter});
  const std::string screen = ScreenWhileWaiting([] { SaveFile(Ed.Active.FileName, Ed.Active.BackupName); });
  EXPECT_NE(screen.find("File changed on disk - overwrite (y/n): "), std::string::npos) << screen;
  HeadlessKeys({Key::Enter, 'n'});
  EXPECT_EQ(SaveFile(Ed.Active.FileName, Ed.Active.BackupName), SaveOutcome::Cancelled);
  std::ifstream in(dir_ / "notes.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), Joined({"someone", "else", "wrote", "this", "file"}));
  EXPECT_TRUE(Ed.Active.Modified);
  DropJournal(Ed.Active);
  FreeActiveText();
}

// The copy a hang-up wrote beside the file is offered as a journal is.
TEST_F(JournalTest, AnEmergencyCopyNewerThanTheFileIsOffered) {
  WriteFile("notes.txt", Joined(Disk));
  WriteFile("notes.sav", Joined(Changed));
  const auto t = std::filesystem::last_write_time(dir_ / "notes.txt");
  std::filesystem::last_write_time(dir_ / "notes.txt", t - std::chrono::seconds(10));
  std::filesystem::last_write_time(dir_ / "notes.sav", t - std::chrono::seconds(5));
  HeadlessKeys({'r'});
  ASSERT_TRUE(LoadFromCommandLine("notes.txt"));
  EXPECT_EQ(Lines(), Changed);
  EXPECT_EQ(Ed.Active.FileName, "NOTES.TXT");
  EXPECT_TRUE(Ed.Active.Modified);
  // The copy has no view: the cursor stands on its first line, and typing
  // goes there.
  ASSERT_EQ(Ed.Active.CurLine, Ed.Active.TopLine);
  EXPECT_EQ(WhereX(), Ed.Active.Win.Left + 1);
  EXPECT_EQ(WhereY(), Ed.Active.Win.Top);
  PerformCommand('x');
  PerformCommand(Key::Backspace);
  EXPECT_EQ(Lines(), Changed);
  HeadlessKeys({Key::Enter});
  SaveFile(Ed.Active.FileName, Ed.Active.BackupName);
  std::ifstream in(dir_ / "notes.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), Joined(Changed));
  DropJournal(Ed.Active);
  FreeActiveText();
  // Older than the file now: not offered again.
  ASSERT_TRUE(LoadFromCommandLine("notes.txt"));
  EXPECT_EQ(HeadlessKeysLeft(), 0);
  FreeActiveText();
  // D, Y deletes a newer copy; the file is loaded as it is.
  WriteFile("notes.sav", Joined(Disk));
  std::filesystem::last_write_time(dir_ / "notes.sav",
                                   std::filesystem::last_write_time(dir_ / "notes.txt") + std::chrono::seconds(5));
  HeadlessKeys({'d', 'y'});
  ASSERT_TRUE(LoadFromCommandLine("notes.txt"));
  EXPECT_EQ(Lines(), Changed);
  EXPECT_FALSE(Ed.Active.Modified);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "notes.sav"));
  FreeActiveText();
}

// An earlier run with the text of dir/notes.txt changed as ChangeSecondLine
// changes it ends by a hang-up: its emergency copy goes where it can. With
// away, the file's directory is gone at that moment (renamed, and back
// afterwards: the file is the same file), so the copy goes elsewhere.
class EmergencyCopyTest : public JournalTest {
 protected:
  void HangUpWith(const std::string& dir, bool away) {
    const fs::path path = dir_ / dir;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      bool ok = LoadFromCommandLine(dir + "/notes.txt");
      ChangeSecondLine();
      if (away) ok = ok && rename(path.c_str(), (path.string() + ".away").c_str()) == 0;
      AddExitHook(EmergencySave);  // as start-up sets it
      TerminationSignal = SIGHUP;
      ok = ok && ExitCodeOf([] { ProgramExit(128 + SIGHUP); }) == 128 + SIGHUP;
      _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    if (away) {
      ASSERT_EQ(rename((path.string() + ".away").c_str(), path.c_str()), 0);
    }
  }
  // dir/notes.txt as on disk, ten seconds older than any copy.
  void FileOnDisk(const std::string& dir) {
    fs::create_directories(dir_ / dir);
    WriteFile(dir + "/notes.txt", Joined(Disk));
    const fs::path file = dir_ / dir / "notes.txt";
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::seconds(10));
  }
  // Loads dir/notes.txt with the answers queued: true when it was asked
  // about work (the answers taken), else the answers are dropped.
  bool AskedAtLoadOf(const std::string& dir, std::initializer_list<KeyCode> answers) {
    HeadlessKeys(answers);
    EXPECT_TRUE(LoadFromCommandLine(dir + "/notes.txt"));
    const bool asked = HeadlessKeysLeft() == 0;
    while (HeadlessKeysLeft() > 0) GetKey();
    return asked;
  }
};

// The copy is offered from each place it can be in, and R and D do with it
// what they do with a copy beside the file; one away from its file comes
// with its owner-only record.
TEST_F(EmergencyCopyTest, ACopyBesideInTmpdirOrHomeIsOfferedForItsFile) {
  fs::create_directories(dir_ / "tmp");
  fs::create_directories(dir_ / "home");
  struct Case {
    const char* what;
    std::string tmpdir;
    bool away;
    fs::path copy;
  } cases[] = {{"beside the file", (dir_ / "tmp").string(), false, dir_ / "work" / "notes.sav"},
               {"in $TMPDIR", (dir_ / "tmp").string(), true, dir_ / "tmp" / "notes.sav"},
               {"in the home directory", "/proc/self", true, dir_ / "home" / "notes.sav"}};
  ScopedEnv home("HOME", (dir_ / "home").c_str());
  for (const Case& c : cases) {
    ScopedEnv tmp("TMPDIR", c.tmpdir.c_str());
    for (const char answer : {'r', 'd'}) {
      SCOPED_TRACE(std::string(c.what) + ", answered " + answer);
      FileOnDisk("work");
      ASSERT_NO_FATAL_FAILURE(HangUpWith("work", c.away));
      ASSERT_TRUE(fs::exists(c.copy));
      const fs::path record = c.copy.string() + ".id";
      EXPECT_EQ(fs::exists(record), c.away);
      if (c.away) {
        EXPECT_EQ(fs::status(record).permissions() & fs::perms::mask, fs::perms::owner_read | fs::perms::owner_write);
      }
      EXPECT_TRUE(Journals().empty()) << "the copy is the work";
      if (answer == 'r') {
        ASSERT_TRUE(AskedAtLoadOf("work", {'r'}));
        EXPECT_EQ(Lines(), Changed);
        EXPECT_EQ(Ed.Active.FileName, "WORK/NOTES.TXT");
        EXPECT_TRUE(Ed.Active.Modified);
        DropJournal(Ed.Active);
        fs::remove(c.copy);
        fs::remove(record);
      } else {
        ASSERT_TRUE(AskedAtLoadOf("work", {'d', 'y'}));
        EXPECT_EQ(Lines(), Disk);
        EXPECT_FALSE(Ed.Active.Modified);
        EXPECT_FALSE(fs::exists(c.copy));
        EXPECT_FALSE(fs::exists(record));
      }
      FreeActiveText();
    }
  }
}

// A copy in a shared directory is offered only when it is recognisably this
// file's: not another file's copy of the same name, not one of another user,
// not through a planted link, not with a record others could have written,
// not for a file that is another file now.
TEST_F(EmergencyCopyTest, ACopyAwayFromItsFileIsNeverAnotherFilesOrAPlantedOne) {
  fs::create_directories(dir_ / "tmp");
  ScopedEnv tmp("TMPDIR", (dir_ / "tmp").c_str());
  const fs::path copy = dir_ / "tmp" / "notes.sav", record = copy.string() + ".id";
  const auto linkTo = [](const fs::path& p) {
    fs::rename(p, p.string() + ".real");
    fs::create_symlink(p.string() + ".real", p);
  };
  struct Case {
    const char* what;
    std::function<void()> tamper;
  } cases[] = {
      {"untouched (offered)", [] {}},
      {"another file's of the same name",
       [&] {
         fs::remove(copy);
         fs::remove(record);
         FileOnDisk("other");
         HangUpWith("other", true);
       }},
      {"the copy a link", [&] { linkTo(copy); }},
      {"the record a link", [&] { linkTo(record); }},
      {"the copy another user's", [&] { ASSERT_EQ(chown(copy.c_str(), 64101, 64101), 0); }},
      {"the record another user's", [&] { ASSERT_EQ(chown(record.c_str(), 64101, 64101), 0); }},
      {"the record writable by others", [&] { fs::permissions(record, fs::perms::others_write, fs::perm_options::add); }},
      {"the copy replaced", [&] {
         std::ofstream(copy.string() + ".new", std::ios::binary) << "planted\n";
         fs::rename(copy.string() + ".new", copy);
       }},
      {"the file another file now", [&] {
         // Made before the old one goes: it cannot take the old one's inode.
         FileOnDisk("new");
         fs::rename(dir_ / "new" / "notes.txt", dir_ / "work" / "notes.txt");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileOnDisk("work");
    ASSERT_NO_FATAL_FAILURE(HangUpWith("work", true));
    ASSERT_TRUE(fs::exists(copy));
    c.tamper();
    const bool offered = AskedAtLoadOf("work", {'l'});
    EXPECT_EQ(offered, std::string(c.what) == "untouched (offered)");
    EXPECT_EQ(Lines(), Disk);
    FreeActiveText();
    for (const auto& e : fs::directory_iterator(dir_ / "tmp")) fs::remove(e.path());
  }
}

// A name of the copy's record that someone planted (a link to another
// file) is neither followed nor taken for the record: the copy and its
// record go under the next name, and that copy is offered.
TEST_F(EmergencyCopyTest, APlantedRecordNameIsNotFollowed) {
  fs::create_directories(dir_ / "tmp");
  ScopedEnv tmp("TMPDIR", (dir_ / "tmp").c_str());
  WriteFile("precious", "mine\n");
  fs::create_symlink(dir_ / "precious", dir_ / "tmp" / "notes.sav.id");
  FileOnDisk("work");
  ASSERT_NO_FATAL_FAILURE(HangUpWith("work", true));
  std::ifstream in(dir_ / "precious", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mine\n");
  EXPECT_FALSE(fs::exists(dir_ / "tmp" / "notes.sav"));
  ASSERT_TRUE(fs::exists(dir_ / "tmp" / "notes.sa1"));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / "tmp" / "notes.sa1.id")));
  ASSERT_TRUE(AskedAtLoadOf("work", {'r'}));
  EXPECT_EQ(Lines(), Changed);
  DropJournal(Ed.Active);
  FreeActiveText();
}

// Work of a run with a longer line length: the lines come back cut to this
// run's, and the text is partial, never saved over its file.
TEST_F(JournalTest, LinesLongerThanThisRunsLineLengthMakeAPartialText) {
  WriteFile("notes.txt", Joined(Disk));
  const std::string longLine(100, 'x');
  ASSERT_NO_FATAL_FAILURE(EarlierRunDies("notes.txt", [&] {
    SetText(Ed.Active, Ed.Active.TopLine, longLine);
    Ed.Active.Modified = true;
  }));
  Ed.MaxLineLen = 80;
  Ed.LineRecSize = 91;
  HeadlessKeys({'r'});
  ASSERT_TRUE(LoadFromCommandLine("notes.txt"));
  EXPECT_EQ(LineText(Ed.Active.TopLine), longLine.substr(0, 80));
  EXPECT_TRUE(Ed.Active.Partial);
  HeadlessKeys({Key::Enter});
  const std::string screen = ScreenWhileWaiting([] { SaveFile(Ed.Active.FileName, Ed.Active.BackupName); });
  EXPECT_NE(screen.find("Partial file: save under another name!"), std::string::npos) << screen;
  DropJournal(Ed.Active);
  FreeActiveText();
}

TEST_F(JournalTest, ADirectoryThatCannotBeMadeSaysSoOnceAndEditingGoesOn) {
  WriteFile("plain", "x");
  setenv("XDG_STATE_HOME", (dir_ / "plain").c_str(), 1);
  WriteFile("notes.txt", Joined(Disk));
  ASSERT_TRUE(LoadFromCommandLine("notes.txt"));
  SetPresenter(&capture);
  PerformCommand('x');
  JournalTick();
  ShowJournalTrouble();  // the main loop, before its next wait
  PerformCommand('y');
  TickAfter(1500);
  ShowJournalTrouble();
  SetPresenter(&HeadlessPresenter());
  int said = 0;
  for (const std::string& row : RowsAtDelay)
    if (row.find("no crash journal!") != std::string::npos) ++said;
  EXPECT_EQ(said, 1);
  EXPECT_EQ(LineText(Ed.Active.TopLine), "xyone");
  FreeActiveText();
}

}  // namespace
