// The files a text reads and writes are the files it means: the file a text
// was loaded from is the one its saves replace, the overflow file is the one
// the store made, devices and pipes are never taken for texts nor replaced,
// and new files are never made through a link.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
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
#include "config/settings.h"
#include "editor/core/line_store.h"
#include "editor/core/movement.h"
#include "editor/files/load.h"
#include "editor/files/overflow.h"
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
    IoResult();
    FilesTest::TearDown();
  }

  std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The first line in memory gets a new text, as an edit would.
  void EditFirstLine(const std::string& text) {
    SetLineText(FirstLine(Ed.Active.TopLine), text);
    Ed.Active.Modified = true;
  }
  void SaveUnderOwnName() {
    HeadlessKeys({Key::Enter});
    SaveCommand();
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
  SaveUnderOwnName();
  EXPECT_EQ(LastSaveOutcome(), SaveOutcome::Saved);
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
  SaveUnderOwnName();
  EXPECT_EQ(LastSaveOutcome(), SaveOutcome::Saved);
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
  SaveCommand();
  EXPECT_EQ(LastSaveOutcome(), SaveOutcome::Refused);
  EXPECT_EQ(Read(dir_ / "small.txt"), Joined(text));

  // Under another name: what is there is written.
  HeadlessType("copy.txt");
  HeadlessKeys({Key::Enter});
  SaveCommand();
  EXPECT_EQ(LastSaveOutcome(), SaveOutcome::Copied);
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
  NewOverflowFile();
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
// $TMPDIR.
TEST_F(HostFilesTest, TheOverflowFileGoesToTheTemporaryDirectoryWhenTheCurrentOneCannotTakeIt) {
  UseOverflowStore();
  fs::create_directory(dir_ / "tmp");
  const char* old = getenv("TMPDIR");
  const std::string saved = old ? old : "";
  setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
  fs::current_path("/proc/self");
  MakeText({"a"}, "A.TXT");
  NewOverflowFile();
  fs::current_path(dir_);
  if (old) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
  ASSERT_TRUE(IsHeld(Ed.Active.Overflow));
  EXPECT_EQ(fs::path(Ed.Active.Overflow.path).parent_path(), fs::canonical(dir_ / "tmp"));
  EXPECT_TRUE(fs::exists(Ed.Active.Overflow.path));
  DeleteOverflowFiles();
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
}

// A file with other names is written where it is, after its backup, so that
// every name sees the new text; the backup is a copy of the old one.
TEST_F(HostFilesTest, AHardLinkedFileIsWrittenInPlaceAfterItsBackup) {
  WriteFile("a.txt", "old\r\n");
  fs::create_hard_link(dir_ / "a.txt", dir_ / "other-name");
  ASSERT_TRUE(LoadFromCommandLine("a.txt"));
  EditFirstLine("new");
  SaveUnderOwnName();
  EXPECT_EQ(LastSaveOutcome(), SaveOutcome::Saved);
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
