// Saving: the bytes written (with and without blank compression), the
// backup, the "Save file: " dialog, failures of the disk and the file system
// (which must leave the user's file as it was and the text marked changed),
// the overflow store's lines around memory, and the "Save changes" question.
#include "editor/files/save.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "common/dosfile.h"
#include "common/filestamp.h"
#include "common/testing/file_faults.h"
#include "common/tests/other_user.h"
#include "common/ioresult.h"
#include "editor/core/commands.h"
#include "editor/files/load.h"
#include "editor/text/overflow.h"
#include "editor/text/text_writer.h"
#include "editor/files/tests/files_fixture.h"
#include "editor/text/text_io.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::set<std::string> Entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}


}  // namespace

// Each test works in a fresh directory of its own, which is the current one.
class SaveTest : public FilesTest {
 protected:
  void TearDown() override {
    FreeText();
    ClearFileFaults();
    if (IsOpen(IoChannel)) AbortSafeSave(IoChannel);
    fs::current_path(oldDir_);
    if (mounted_) umount2(mountDir_.c_str(), MNT_DETACH);
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    FilesTest::TearDown();  // removes the directory
  }

  void FreeText() {
    if (Ed.Active.TopLine) FreeLines(FirstLine(Ed.Active.TopLine), Ed.Active.LastLine, ChainFrom::Here);
    Ed.Active.TopLine = Ed.Active.CurLine = Ed.Active.LastLine = nullptr;
  }

  // A text loaded from name, changed, with its backup name and the file's
  // stamp on disk set as a load sets them.
  void ChangedText(const std::vector<std::string>& lines, const std::string& name = "TEST.TXT") {
    FreeText();
    MakeText(lines, name);
    Ed.Active.BackupName = MakeBackupName(name, Ed.Active.Ends);
    Ed.Active.DiskStamp = DosFileStamp(name);
    Ed.Active.Modified = true;
  }

  // Runs f, which must stop waiting for Esc at a warning box; returns the
  // box's text row as it stood then, closes the box and throws the half-done
  // save away.
  template <class F>
  std::string AlertWhenStuck(F f) {
    EXPECT_THROW(f(), HeadlessScriptDry);
    std::string row = ScreenRow(8);
    RestoreScreen(18, 6, 66, 12);
    AbortSafeSave(IoChannel);
    CloseText(OverflowChannel);
    return row;
  }

  // The save under the name offered stops at a warning box holding alert;
  // tried again and given up with Esc, it fails and the text stays changed.
  void ExpectSaveFailsWith(const std::string& alert) {
    HeadlessKeys({Key::Enter});
    std::string row = AlertWhenStuck([] { SaveCommand(); });
    EXPECT_NE(row.find(alert), std::string::npos) << row;
    HeadlessKeys({Key::Enter, Key::Esc});
    EXPECT_EQ(SaveCommand(), SaveOutcome::Failed);
    EXPECT_TRUE(Ed.Active.Modified);
  }

  // A small tmpfs on mountDir_ (a subdirectory of the test's directory);
  // false when this machine does not allow mounting.
  bool MountTmpfs(const std::string& options) {
    if (geteuid() != 0) return false;
    mountDir_ = dir_ / "mnt";
    fs::create_directory(mountDir_);
    if (mount("tmpfs", mountDir_.c_str(), "tmpfs", 0, options.c_str()) != 0) return false;
    mounted_ = true;
    return true;
  }

  fs::path mountDir_;
  bool mounted_ = false;
};

TEST(CompressTabsTest, BlankRunsEndingOnTabStopsBecomeTabs) {
  struct Case {
    const char* what;
    std::string in, out;
  };
  const Case cases[] = {
      {"run to column 8", "abc     x", "abc\tx"},
      {"two blanks before a stop", "abcdef  x", "abcdef\tx"},
      {"one blank before a stop stays", "abcdefg x", "abcdefg x"},
      {"sixteen blanks", std::string(16, ' ') + "x", "\t\tx"},
      {"run across two stops and beyond", "a" + std::string(20, ' ') + "b", "a\t\t     b"},
      {"trailing blanks go", "tail   ", "tail"},
      {"a line of blanks becomes empty", std::string(12, ' '), ""},
      {"empty stays empty", "", ""},
      {"quoted stretch kept", "'" + std::string(14, ' ') + "'x", "'" + std::string(14, ' ') + "'x"},
      {"code 22 quotes too", "\x16" + std::string(14, ' ') + "\x16x", "\x16" + std::string(14, ' ') + "\x16x"},
      {"double quote does not", "\"" + std::string(14, ' ') + "\"x", "\"\t       \"x"},
      {"single apostrophe keeps the blanks left of it",
       "ab" + std::string(14, ' ') + "'" + std::string(7, ' ') + "z", "ab" + std::string(14, ' ') + "'\tz"},
  };
  for (const Case& c : cases) EXPECT_EQ(CompressTabs(c.in), c.out) << c.what;
}

// The lines of one text as saved without and with compression.
TEST_F(SaveTest, SavedBytesWithAndWithoutCompression) {
  const std::vector<std::string> lines = {"abc     x", "ends in blanks   ", std::string(9, ' '),
                                          "it's  a        'quoted      '      q", "\x16" "       \x16 x", ""};
  struct Case {
    bool compression;
    std::string bytes;
  };
  const Case cases[] = {
      {false, "abc     x\r\nends in blanks   \r\n         \r\nit's  a        'quoted      '      q\r\n"
              "\x16       \x16 x\r\n\r\n"},
      {true, "abc\tx\r\nends in blanks\r\n\r\nit's  a        'quoted      '\t   q\r\n\x16       \x16 x\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.compression ? "compression on" : "compression off");
    fs::remove("test.txt");
    Settings.Compression = c.compression;
    ChangedText(lines);
    HeadlessKeys({Key::Enter});
    EXPECT_EQ(SaveCommand(), SaveOutcome::Saved);
    EXPECT_EQ(ReadBytes("test.txt"), c.bytes);
    EXPECT_FALSE(Ed.Active.Modified);
    EXPECT_EQ(HeadlessKeysLeft(), 0);
  }
}

TEST_F(SaveTest, OneEmptyLineIsOneLineEnd) {
  ChangedText({""});
  HeadlessKeys({Key::Enter});
  SaveCommand();
  EXPECT_EQ(ReadBytes("test.txt"), "\r\n");
}

// Saving twice under the file's own name leaves one backup: the version
// before the second save. The file keeps its permission bits.
// Ctrl-S (code 19) saves as F3 does: the same question, the same file.
TEST_F(SaveTest, CtrlSSavesLikeF3) {
  for (const KeyCode key : {Key::F3, Key::CtrlS}) {
    SCOPED_TRACE(key);
    WriteBytes("test.txt", "old\r\n");
    ChangedText({"new"});
    HeadlessKeys({Key::Enter});  // at "Save file: "
    PerformCommand(key);
    EXPECT_EQ(ReadBytes("test.txt"), "new\r\n");
    EXPECT_FALSE(Ed.Active.Modified);
    EXPECT_EQ(HeadlessKeysLeft(), 0);
  }
}

TEST_F(SaveTest, BackupHoldsTheVersionBeforeTheLastSave) {
  WriteBytes("test.txt", "original\r\n");
  fs::permissions("test.txt", fs::perms(0640), fs::perm_options::replace);
  ChangedText({"first"});
  HeadlessKeys({Key::Enter});
  SaveFile(Ed.Active.FileName, Ed.Active.BackupName);
  EXPECT_EQ(ReadBytes("test.txt"), "first\r\n");
  EXPECT_EQ(ReadBytes("test.bck"), "original\r\n");

  StoreLineText(Ed.Active.TopLine, "second");
  Ed.Active.Modified = true;
  HeadlessKeys({Key::Enter});
  SaveFile(Ed.Active.FileName, Ed.Active.BackupName);
  EXPECT_EQ(ReadBytes("test.txt"), "second\r\n");
  EXPECT_EQ(ReadBytes("test.bck"), "first\r\n");
  EXPECT_EQ(Entries(dir_), (std::set<std::string>{"test.txt", "test.bck"}));
  EXPECT_EQ(fs::status("test.txt").permissions() & fs::perms::all, fs::perms(0640));
}

TEST_F(SaveTest, ANewFileGetsNoBackup) {
  ChangedText({"new"});
  HeadlessKeys({Key::Enter});
  SaveCommand();
  EXPECT_EQ(Entries(dir_), std::set<std::string>{"test.txt"});
}

// A copy under another name replaces whatever had that name and leaves the
// active file's name, backup name and unsaved changes alone.
TEST_F(SaveTest, CopyUnderAnotherName) {
  WriteBytes("test.txt", "original\r\n");
  WriteBytes("copy.txt", "old copy\r\n");
  ChangedText({"edited", "text"});
  HeadlessType("copy.txt");
  HeadlessKeys({Key::Enter});
  EXPECT_EQ(SaveCommand(), SaveOutcome::Copied);
  EXPECT_EQ(ReadBytes("copy.txt"), "edited\r\ntext\r\n");
  EXPECT_EQ(ReadBytes("copy.bck"), "old copy\r\n");  // the file written over keeps its backup
  EXPECT_EQ(ReadBytes("test.txt"), "original\r\n");
  EXPECT_EQ(Entries(dir_), (std::set<std::string>{"test.txt", "copy.txt", "copy.bck"}));
  EXPECT_TRUE(Ed.Active.Modified);
  EXPECT_EQ(Ed.Active.FileName, "TEST.TXT");
  EXPECT_EQ(Ed.Active.BackupName, "TEST.BCK");
  EXPECT_EQ(ScreenText(24, 1, 8), "TEST.TXT");
}

TEST_F(SaveTest, SameNameInOtherCaseIsASaveNotACopy) {
  WriteBytes("test.txt", "original\r\n");
  ChangedText({"edited"});
  HeadlessType("Test.Txt");
  HeadlessKeys({Key::Enter});
  EXPECT_EQ(SaveCommand(), SaveOutcome::Saved);
  EXPECT_EQ(ReadBytes("test.bck"), "original\r\n");
  EXPECT_FALSE(Ed.Active.Modified);
}

TEST_F(SaveTest, EscAtTheDialogWritesNothing) {
  WriteBytes("test.txt", "original\r\n");
  ChangedText({"edited"});
  HeadlessKeys({Key::Esc});
  EXPECT_EQ(SaveCommand(), SaveOutcome::Cancelled);
  EXPECT_EQ(ReadBytes("test.txt"), "original\r\n");
  EXPECT_EQ(Entries(dir_), std::set<std::string>{"test.txt"});
  EXPECT_TRUE(Ed.Active.Modified);
  EXPECT_EQ(ScreenText(24, 1, 12), "TEST.TXT    ");
}

// An invalid answer beeps, shows "Invalid file name!" and asks again with
// the same proposed name.
TEST_F(SaveTest, InvalidNameAsksAgain) {
  ChangedText({"edited"});
  HeadlessType("bad*name.txt");
  HeadlessKeys({Key::Enter});
  EXPECT_THROW(SaveCommand(), HeadlessScriptDry);
  EXPECT_EQ(ScreenText(24, 1, 19), "Save file: TEST.TXT");
  EXPECT_EQ(HeadlessBeeps(), 1);
  EXPECT_TRUE(Entries(dir_).empty());

  HeadlessStart();
  HeadlessType("my?dir\\a.txt");
  HeadlessKeys({Key::Enter});
  HeadlessType("good.txt");
  HeadlessKeys({Key::Enter});
  EXPECT_EQ(SaveCommand(), SaveOutcome::Copied);
  EXPECT_EQ(HeadlessBeeps(), 1);
  EXPECT_EQ(Entries(dir_), std::set<std::string>{"good.txt"});
}

// A failed write shows the alert with the step that failed and the error,
// leaves the file on disk as it was and nothing else behind, and keeps the
// text marked as changed.
TEST_F(SaveTest, FailedWriteKeepsTheOldFile) {
  struct Case {
    const char* what;
    FileFault fault;
    uint64_t after;
    int lines;  // of 99 characters each
    std::string alert;  // as the box shows it: whole
  };
  const Case cases[] = {
      {"disk full inside the buffer: found at the flush", FileFault::DiskFull, 10, 3,
       "Caution: *** Error writing to Disk(7-101) *** -- disk full"},
      // 40 KB, less than the output's buffer holds: its first write is the
      // flush.
      {"disk full after some bytes", FileFault::DiskFull, 20, 400,
       "Caution: *** Error writing to Disk(7-101) *** -- disk full"},
      // A failing disk has no reason beyond the error's own text.
      {"a failing write", FileFault::Write, 0, 400, "Caution: *** Error writing to Disk(7-101) ***"},
      {"the flush to disk fails", FileFault::Sync, 0, 3, "Caution: *** Error writing to Disk(8-101) ***"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessStart();
    ClearFileFaults();
    WriteBytes("test.txt", "original\r\n");
    WriteBytes("test.bck", "older\r\n");
    ChangedText(std::vector<std::string>(c.lines, std::string(99, 'x')));

    InjectFileFault(c.fault, c.after);
    HeadlessKeys({Key::Enter});
    std::string row = AlertWhenStuck([] { SaveCommand(); });
    EXPECT_NE(row.find(c.alert + " "), std::string::npos) << row;
    EXPECT_EQ(row.find(c.alert + " --"), std::string::npos) << row;

    ClearFileFaults();
    InjectFileFault(c.fault, c.after);
    HeadlessKeys({Key::Enter, Key::Esc});
    EXPECT_EQ(SaveCommand(), SaveOutcome::Failed);
    ClearFileFaults();
    EXPECT_EQ(ReadBytes("test.txt"), "original\r\n");
    EXPECT_EQ(ReadBytes("test.bck"), "older\r\n");
    EXPECT_EQ(Entries(dir_), (std::set<std::string>{"test.txt", "test.bck"}));
    EXPECT_TRUE(Ed.Active.Modified);
    EXPECT_EQ(HeadlessKeysLeft(), 0);
  }
}

// A file system that really fills up.
TEST_F(SaveTest, FullFileSystemKeepsTheOldFile) {
  if (!MountTmpfs("size=64k")) GTEST_SKIP() << "cannot mount a small file system here";
  fs::current_path(mountDir_);
  WriteBytes("test.txt", "original\r\n");
  ChangedText(std::vector<std::string>(1000, std::string(100, 'y')));  // about 100 KB
  // The disk fills at the first write: of a line, or of the flush when the
  // output's buffer holds the whole text.
  const char stage = TextIoBufferSize < 100000 ? '3' : '7';
  ExpectSaveFailsWith(std::string("Caution: *** Error writing to Disk(") + stage + "-101) *** -- disk full ");
  EXPECT_EQ(ReadBytes("test.txt"), "original\r\n");
  EXPECT_EQ(Entries(mountDir_), std::set<std::string>{"test.txt"});
  fs::current_path(dir_);
}

// Places the new file cannot go: the editor says so and goes on, with the
// text still marked as changed.
TEST_F(SaveTest, TargetThatIsADirectory) {
  fs::create_directory("test.txt");
  ChangedText({"edited"});
  ExpectSaveFailsWith("Cannot create file: File access denied");
  EXPECT_TRUE(fs::is_directory("test.txt"));
  EXPECT_TRUE(fs::is_empty("test.txt"));
}

TEST_F(SaveTest, ReadOnlyDirectory) {
  bool chmodded = false;
  if (MountTmpfs("size=64k")) {
    WriteBytes(mountDir_ / "test.txt", "original\r\n");
    ASSERT_EQ(mount("tmpfs", mountDir_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0);
  } else if (geteuid() != 0) {
    // As a read-only medium shows them: a directory and a file the user may
    // not write (a writable file there is saved into itself, see
    // AWritableFileInADirectoryThatTakesNoNewFile).
    mountDir_ = dir_ / "ro";
    fs::create_directory(mountDir_);
    WriteBytes(mountDir_ / "test.txt", "original\r\n");
    fs::permissions(mountDir_ / "test.txt", fs::perms(0444), fs::perm_options::replace);
    fs::permissions(mountDir_, fs::perms(0555), fs::perm_options::replace);
    chmodded = true;
  } else {
    GTEST_SKIP() << "root ignores directory permissions and mounting is not allowed";
  }
  fs::current_path(mountDir_);
  ChangedText({"edited"});
  ExpectSaveFailsWith("Cannot create file: ");
  EXPECT_EQ(ReadBytes("test.txt"), "original\r\n");
  EXPECT_EQ(Entries(mountDir_), std::set<std::string>{"test.txt"});
  fs::current_path(dir_);
  if (chmodded) fs::permissions(mountDir_, fs::perms::owner_all, fs::perm_options::add);
}

// A file without write permission is not replaced by a user who may not
// write it; root may, and the file keeps its read-only bits.
TEST_F(SaveTest, ReadOnlyTargetFile) {
  WriteBytes("test.txt", "original\r\n");
  fs::permissions("test.txt", fs::perms(0444), fs::perm_options::replace);
  ChangedText({"edited"});
  HeadlessKeys({Key::Enter, Key::Esc});
  const SaveOutcome outcome = SaveCommand();
  if (geteuid() == 0) {
    EXPECT_EQ(outcome, SaveOutcome::Saved);
    EXPECT_EQ(ReadBytes("test.txt"), "edited\r\n");
    EXPECT_EQ(fs::status("test.txt").permissions() & fs::perms::all, fs::perms(0444));
  } else {
    EXPECT_EQ(outcome, SaveOutcome::Failed);
    EXPECT_EQ(ReadBytes("test.txt"), "original\r\n");
    EXPECT_TRUE(Ed.Active.Modified);
  }
}

// A user who may not write the file is told why the save is refused.
TEST_F(SaveTest, AReadOnlyFileSaysItIsReadOnly) {
  WriteBytes("test.txt", "original\r\n");
  fs::permissions("test.txt", fs::perms(0444), fs::perm_options::replace);
  auto refusedAsReadOnly = [this] {
    ChangedText({"edited"});
    HeadlessKeys({Key::Enter});
    const std::string row = AlertWhenStuck([] { SaveCommand(); });
    const bool said = row.find("Cannot create file: File access denied -- read-only file ") != std::string::npos;
    return said && ReadBytes("test.txt") == "original\r\n" && Ed.Active.Modified ? 0 : 1;
  };
  if (!CanActAsOtherUsers()) {
    EXPECT_EQ(refusedAsReadOnly(), 0);
    return;
  }
  // Root may write any file: the user is another one, who owns the file.
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  ASSERT_TRUE(GiveTo((dir_ / "test.txt").string(), VictimUser));
  EXPECT_EQ(RunAsUser(VictimUser, refusedAsReadOnly), 0);
  EXPECT_EQ(ReadBytes("test.txt"), "original\r\n");
}

// A file the user may write, in a directory that takes no new file (read-only
// to them, or another user's), is still saved: the new text is made in the
// temporary directory and written into the file itself, once the user agrees
// to go on without the backup that the directory cannot take. N leaves the
// file as it was; nothing is left behind in either directory.
TEST_F(SaveTest, AWritableFileInADirectoryThatTakesNoNewFile) {
  const fs::path tmp = dir_.string() + "-tmp";
  fs::create_directory(tmp);
  fs::permissions(tmp, fs::perms::all);
  WriteBytes("test.txt", "original\r\n");
  struct stat before {};
  ASSERT_EQ(stat("test.txt", &before), 0);
  auto saveWith = [this, &tmp](KeyCode answer) {
    setenv("TMPDIR", tmp.c_str(), 1);
    ChangedText({"edited"});
    HeadlessKeys({Key::Enter, answer, Key::Esc});  // Esc: an alert's key, were there one
    const SaveOutcome outcome = SaveCommand();
    unsetenv("TMPDIR");
    const bool saved = answer == 'y';
    const bool asked = ScreenText(24, 1, 41) == "Backup not possible - save anyway (y/n): ";
    const bool right = outcome == (saved ? SaveOutcome::Saved : SaveOutcome::Cancelled) &&
                       ReadBytes("test.txt") == (saved ? "edited\r\n" : "original\r\n") &&
                       Ed.Active.Modified == !saved;
    return right ? 0 : asked ? 1 : 2;
  };
  fs::permissions(dir_, fs::perms(0555), fs::perm_options::replace);
  for (KeyCode answer : {KeyCode('n'), KeyCode('y')}) {
    SCOPED_TRACE(answer);
    HeadlessStart();
    if (CanActAsOtherUsers()) {
      // Root may write in any directory: the user is another one, who owns
      // the file but not the directory.
      ASSERT_TRUE(GiveTo((dir_ / "test.txt").string(), VictimUser));
      EXPECT_EQ(RunAsUser(VictimUser, [&] { return saveWith(answer); }), 0);
    } else {
      EXPECT_EQ(saveWith(answer), 0);
    }
    EXPECT_EQ(ReadBytes("test.txt"), answer == 'y' ? "edited\r\n" : "original\r\n");
    EXPECT_EQ(Entries(dir_), std::set<std::string>{"test.txt"});
    EXPECT_EQ(Entries(tmp), std::set<std::string>{}) << "the new text's file is gone";
  }
  struct stat after {};
  ASSERT_EQ(stat("test.txt", &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "written into the file itself";
  EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
  fs::remove_all(tmp);
}

// The text on its way into such a file waits in the temporary directory
// readable by its owner only, whatever the file's own bits (its directory
// may keep others out).
TEST_F(SaveTest, TheTextOnItsWayIntoAFileStaysOwnerOnly) {
  const fs::path tmp = dir_.string() + "-tmp";
  fs::create_directory(tmp);
  fs::permissions(tmp, fs::perms::all);
  WriteBytes("test.txt", "original\r\n");
  fs::permissions("test.txt", fs::perms(0666), fs::perm_options::replace);
  auto modeAtTheQuestion = [&] {
    setenv("TMPDIR", tmp.c_str(), 1);
    ChangedText({"edited"});
    HeadlessKeys({Key::Enter});
    HeadlessKeys({});
    int mode = -1;
    try {
      SaveCommand();
    } catch (const HeadlessScriptDry&) {
      for (const auto& e : fs::directory_iterator(tmp)) {
        struct stat st {};
        if (stat(e.path().c_str(), &st) == 0) mode = static_cast<int>(st.st_mode & 0777);
      }
    }
    AbortSafeSave(IoChannel);
    unsetenv("TMPDIR");
    return mode == 0600 ? 0 : 1;
  };
  fs::permissions(dir_, fs::perms(0555), fs::perm_options::replace);
  if (CanActAsOtherUsers()) {
    ASSERT_TRUE(GiveTo((dir_ / "test.txt").string(), VictimUser));
    EXPECT_EQ(RunAsUser(VictimUser, modeAtTheQuestion), 0);
  } else {
    EXPECT_EQ(modeAtTheQuestion(), 0);
  }
  EXPECT_EQ(ReadBytes("test.txt"), "original\r\n");
  fs::remove_all(tmp);
}

// A file written into itself (its directory takes no new file) on a disk
// too full for the new text keeps its old bytes: nothing of it is cut off or
// overwritten before the room is there.
TEST_F(SaveTest, AFileWrittenIntoItselfOnAFullDiskKeepsItsBytes) {
  if (!CanActAsOtherUsers() || !MountTmpfs("size=64k,mode=0755")) GTEST_SKIP() << "needs root to mount and to be another user";
  const fs::path tmp = dir_.string() + "-tmp";
  fs::create_directory(tmp);
  fs::permissions(tmp, fs::perms::all);
  fs::permissions(dir_, fs::perms(0755), fs::perm_options::replace);
  fs::current_path(mountDir_);
  WriteBytes("test.txt", "original\r\n");
  ASSERT_TRUE(GiveTo((mountDir_ / "test.txt").string(), VictimUser));
  {
    std::ofstream fill("filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (fill.write(block.data(), block.size()) && fill.flush()) {
    }
  }
  const int said = RunAsUser(VictimUser, [&] {
    setenv("TMPDIR", tmp.c_str(), 1);
    ChangedText(std::vector<std::string>(200, std::string(100, 'y')));  // about 20 KB
    HeadlessKeys({Key::Enter, 'y', Key::Esc});
    const SaveOutcome outcome = SaveCommand();
    return outcome == SaveOutcome::Failed && Ed.Active.Modified ? 0 : 1;
  });
  EXPECT_EQ(said, 0);
  EXPECT_EQ(ReadBytes("test.txt"), "original\r\n");
  EXPECT_EQ(Entries(tmp), std::set<std::string>{});
  fs::current_path(dir_);
  fs::remove_all(tmp);
}

// Another user's file that this user may write, in a shared sticky
// directory (where only its owner may rename or delete its entry): saved
// into the file itself after a copy as its backup. No second name of that
// file is made there for the backup: the user could never remove it again.
TEST_F(SaveTest, AnotherUsersWritableFileInASharedDirectory) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << "needs root to be two other users";
  fs::permissions(dir_, fs::perms(0755), fs::perm_options::replace);
  ASSERT_TRUE(MakeSharedDir("shared"));
  WriteBytes("shared/test.txt", "original\r\n");
  ASSERT_TRUE(GiveTo((dir_ / "shared/test.txt").string(), PlantingUser));
  fs::permissions("shared/test.txt", fs::perms(0666), fs::perm_options::replace);
  const int said = RunAsUser(VictimUser, [&] {
    if (chdir("shared") != 0) return 2;
    ChangedText({"edited"});
    HeadlessKeys({Key::Enter, Key::Esc});
    return SaveCommand() == SaveOutcome::Saved && !Ed.Active.Modified ? 0 : 1;
  });
  EXPECT_EQ(said, 0);
  EXPECT_EQ(ReadBytes("shared/test.txt"), "edited\r\n");
  EXPECT_EQ(ReadBytes("shared/test.bck"), "original\r\n");
  EXPECT_EQ(Entries(dir_ / "shared"), (std::set<std::string>{"test.txt", "test.bck"}));
  struct stat st {};
  ASSERT_EQ(stat("shared/test.txt", &st), 0);
  EXPECT_EQ(st.st_uid, PlantingUser) << "the owner's file itself";
  EXPECT_EQ(st.st_nlink, 1u);
}

// A text that is only the front of its file (memory ran out while loading)
// is not written over that file; a copy of it may be made.
TEST_F(SaveTest, PartialTextIsNotSavedOverItsFile) {
  WriteBytes("test.txt", "line 1\r\nline 2\r\nline 3\r\n");
  ChangedText({"line 1"});
  Ed.Active.Partial = true;
  HeadlessKeys({Key::Enter});
  std::string row = AlertWhenStuck([] { SaveCommand(); });
  EXPECT_NE(row.find("Partial file: save under another name!"), std::string::npos) << row;

  HeadlessKeys({Key::Enter, Key::Esc});
  EXPECT_EQ(SaveCommand(), SaveOutcome::Refused);
  EXPECT_EQ(ReadBytes("test.txt"), "line 1\r\nline 2\r\nline 3\r\n");
  EXPECT_TRUE(Ed.Active.Modified);

  HeadlessType("part.txt");
  HeadlessKeys({Key::Enter});
  SaveCommand();
  EXPECT_EQ(ReadBytes("part.txt"), "line 1\r\n");
}

// With overflow files in use, the lines ahead of memory and after it come
// from the overflow file, as they stand there (they were never edited).
TEST_F(SaveTest, LinesAroundMemoryComeFromTheOverflowFile) {
  Settings.UseOverflow = true;
  Settings.Compression = true;
  // Overflow lines 1..2 lie before memory, 3..4 are the old copies of the
  // lines in memory, 5..6 follow.
  ChangedText({"memory 3", "memory 4"});
  GiveOverflowFile("T091505.TMP", "before 1\r\n\tbefore 2\r\nold 3\r\nold 4\r\nafter\t5\r\nafter 6   \r\n");
  FileState& f = Ed.Active;
  f.LinesBefore = 2;
  f.NextFileLine = 5;
  f.TotalLines = 6;
  HeadlessKeys({Key::Enter});
  SaveCommand();
  EXPECT_EQ(ReadBytes("test.txt"), "before 1\r\n\tbefore 2\r\nmemory 3\r\nmemory 4\r\nafter\t5\r\nafter 6   \r\n");
  EXPECT_FALSE(f.Modified);

  // The same text as the overflow update writes it: a new overflow file,
  // without a dialog; the changes now live in the overflow file.
  f.Modified = true;
  HeldFile next;
  ASSERT_TRUE(CreateHeldFile(next, "T091506.TMP"));
  ASSERT_TRUE(RewriteOverflowFile(f, "T091506.TMP", next));
  ReleaseHeldFile(next);
  EXPECT_EQ(ReadBytes("t091506.tmp"), ReadBytes("test.txt"));
  EXPECT_EQ(f.TotalLines, 6);
  EXPECT_EQ(HeadlessKeysLeft(), 0);
}

TEST_F(SaveTest, OnlyMemoryLinesWhenNothingIsAhead) {
  Settings.UseOverflow = true;
  ChangedText({"memory 1"});
  GiveOverflowFile("T091505.TMP", "old 1\r\nafter 2\r\n");
  FileState& f = Ed.Active;
  f.NextFileLine = 2;
  f.TotalLines = 2;
  HeadlessKeys({Key::Enter});
  SaveCommand();
  EXPECT_EQ(ReadBytes("test.txt"), "memory 1\r\nafter 2\r\n");
}

// A user's save does not change the count of the overflow file's lines: the
// overflow file did not receive the text.
TEST_F(SaveTest, UserSaveKeepsTheOverflowLineCount) {
  Settings.UseOverflow = true;
  WriteBytes("t091505.tmp", "");
  ChangedText({"a", "b", "c"});
  Ed.Active.OverflowName = "T091505.TMP";
  HeadlessKeys({Key::Enter});
  SaveCommand();
  EXPECT_EQ(ReadBytes("test.txt"), "a\r\nb\r\nc\r\n");
  EXPECT_EQ(Ed.Active.TotalLines, 0);
}

TEST_F(SaveTest, SaveChangesPromptAnswers) {
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    SaveChanges result;
    bool modified;
    std::string bytes;  // of test.txt afterwards
    int beeps;
  };
  // N lets the command go on; the command drops the changes once it does, so
  // the question leaves them marked.
  const Case cases[] = {
      {"Y saves", {'Y', Key::Enter}, SaveChanges::GoOn, false, "edited\r\n", 0},
      {"y saves", {'y', Key::Enter}, SaveChanges::GoOn, false, "edited\r\n", 0},
      {"Y then Esc at Save file: stops with the changes kept", {'Y', Key::Esc}, SaveChanges::NotSaved, true,
       "original\r\n", 0},
      {"N goes on without saving", {'N'}, SaveChanges::GoOn, true, "original\r\n", 0},
      {"n goes on without saving", {'n'}, SaveChanges::GoOn, true, "original\r\n", 0},
      {"Esc cancels", {Key::Esc}, SaveChanges::Cancelled, true, "original\r\n", 0},
      {"other keys beep", {'x', Key::Enter, 'n'}, SaveChanges::GoOn, true, "original\r\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessStart();
    fs::remove("test.bck");
    WriteBytes("test.txt", "original\r\n");
    ChangedText({"edited"});
    Ed.Active.OverflowChanged = true;
    for (KeyCode k : c.keys) HeadlessKeys({k});
    EXPECT_EQ(SaveChangesPrompt(), c.result);
    EXPECT_EQ(Ed.Active.Modified, c.modified);
    EXPECT_EQ(ReadBytes("test.txt"), c.bytes);
    EXPECT_EQ(HeadlessBeeps(), c.beeps);
    EXPECT_EQ(HeadlessKeysLeft(), 0);
  }
}

TEST_F(SaveTest, SaveChangesPromptShowsTheQuestion) {
  ChangedText({"edited"});
  HeadlessKeys({});
  EXPECT_THROW(SaveChangesPrompt(), HeadlessScriptDry);
  EXPECT_EQ(ScreenText(24, 1, 28), "Save changes (y/n):         ");
  EXPECT_EQ(WhereX(), 21);
  EXPECT_EQ(WhereY(), 24);
}

// Nothing changed anywhere: no question, no key read, nothing written.
TEST_F(SaveTest, NoQuestionWithoutChanges) {
  MakeText({"same"});
  std::string row = ScreenRow(24);
  EXPECT_EQ(SaveChangesPrompt(), SaveChanges::GoOn);
  EXPECT_EQ(ScreenRow(24), row);
  EXPECT_TRUE(Entries(dir_).empty());

  // Changes that live only in the overflow file still ask.
  Ed.Active.OverflowChanged = true;
  HeadlessKeys({'n'});
  EXPECT_EQ(SaveChangesPrompt(), SaveChanges::GoOn);
  EXPECT_TRUE(Ed.Active.OverflowChanged);
  EXPECT_FALSE(Ed.Active.Modified);
}

// Files as they come, loaded and saved with and without an edit of their
// first line: each saves in its own line ends; what the load could not hold
// is never saved over the file, and a copy under another name holds what is
// shown.
TEST_F(SaveTest, FilesRoundTripInTheirOwnLineEndsAndNothingCutIsSavedOverThem) {
  struct Case {
    const char* what;
    std::string bytes;
    int alerts;               // at the end of the load
    std::string saved;        // the file after F3 without an edit; "" = refused, the file unchanged
    std::string savedEdited;  // after an X typed in front of line 1 ("" = refused)
    std::string copy;         // a copy under another name, after the edit
  };
  const std::string k1000(1000, 'k');
  const std::string binary("\x7f" "ELF\x02\x01\0\0\n\x1a\x03\0>\0\n\xff\xfe", 18);
  const std::vector<Case> cases = {
      {"LF", "one\ntwo\n", 0, "one\ntwo\n", "Xone\ntwo\n", "Xone\ntwo\n"},
      {"CR LF", "one\r\ntwo\r\n", 0, "one\r\ntwo\r\n", "Xone\r\ntwo\r\n", "Xone\r\ntwo\r\n"},
      {"mixed, most LF", "one\r\ntwo\nsix\n", 1, "one\ntwo\nsix\n", "Xone\ntwo\nsix\n", "Xone\ntwo\nsix\n"},
      {"mixed, most CR LF", "one\ntwo\r\nsix\r\n", 1, "one\r\ntwo\r\nsix\r\n", "Xone\r\ntwo\r\nsix\r\n",
       "Xone\r\ntwo\r\nsix\r\n"},
      {"no final line end", "one\ntwo", 0, "one\ntwo", "Xone\ntwo", "Xone\ntwo"},
      {"no final line end, CR LF", "one\r\ntwo", 0, "one\r\ntwo\r\n", "Xone\r\ntwo\r\n", "Xone\r\ntwo\r\n"},
      {"Ctrl-Z at the end", "one\r\ntwo\r\n\x1a", 0, "one\r\ntwo\r\n", "Xone\r\ntwo\r\n", "Xone\r\ntwo\r\n"},
      {"Ctrl-Z in the middle", "one\nt\x1awo\n", 1, "", "", "Xone\nt\n"},
      {"a 1000-character line", "one\n" + k1000 + "\n", 1, "", "", "Xone\n" + k1000.substr(0, 120) + "\n"},
      {"a binary", binary, 1, "", "", std::string("X\x7f" "ELF\x02\x01\0\0\n", 10)},
      // Compression would turn the first line into "sgi-cad \t17004/tcp..."
      // and drop the trailing blanks: lines not edited keep their bytes, the
      // edited one is compressed.
      {"tabs and blanks as the file had them", "sgi-cad\t\t17004/tcp\t\t\t# C\n \tx  \n", 0,
       "sgi-cad\t\t17004/tcp\t\t\t# C\n \tx  \n", "Xsgi-cad\t 17004/tcp\t\t\t # C\n \tx  \n",
       "Xsgi-cad\t 17004/tcp\t\t\t # C\n \tx  \n"},
  };
  Settings.Compression = true;
  for (const Case& c : cases) {
    for (bool edit : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (edit ? ", edited" : ""));
      FreeText();
      HeadlessStart();
      fs::remove("test.bck");
      WriteBytes("test.txt", c.bytes);
      for (int i = 0; i < c.alerts; ++i) HeadlessKeys({Key::Esc});
      Ed.Args = {"TEST.TXT"};
      Ed.UseCommandLineName = true;
      ASSERT_TRUE(EnterFileName());
      ASSERT_EQ(HeadlessKeysLeft(), 0);
      if (edit) {
        StoreLineText(Ed.Active.TopLine, "X" + LineText(Ed.Active.TopLine));
        Ed.Active.Modified = true;
      }
      const std::string want = edit ? c.savedEdited : c.saved;
      HeadlessKeys({Key::Enter});
      if (want.empty()) HeadlessKeys({Key::Esc});  // "Partial file: save under another name!"
      EXPECT_EQ(SaveCommand(), want.empty() ? SaveOutcome::Refused : SaveOutcome::Saved);
      EXPECT_EQ(HeadlessKeysLeft(), 0);
      EXPECT_EQ(ReadBytes("test.txt"), want.empty() ? c.bytes : want);
      if (!edit) continue;
      fs::remove("copy.txt");
      HeadlessType("copy.txt");
      HeadlessKeys({Key::Enter});
      EXPECT_EQ(SaveCommand(), SaveOutcome::Copied);
      EXPECT_EQ(ReadBytes("copy.txt"), c.copy);
    }
  }
}

// Another program changed the file since it was loaded: F3 asks before
// replacing it; the editor's own saves do not count as changes.
TEST_F(SaveTest, AFileChangedOnDiskIsReplacedOnlyWhenTheUserSaysSo) {
  struct Case {
    const char* what;
    KeyCode answer;
    bool saved;
  };
  const Case cases[] = {{"y", 'y', true}, {"Y", 'Y', true}, {"n", 'n', false}, {"Esc", Key::Esc, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessStart();
    WriteBytes("test.txt", "original\r\n");
    ChangedText({"edited"});
    // The change behind the editor's back: same size, and a new file in its
    // place, as a checkout writes it.
    WriteBytes("other.txt", "ORIGINAL\r\n");
    fs::rename("other.txt", "test.txt");
    HeadlessKeys({Key::Enter});
    HeadlessKeys({});
    EXPECT_THROW(SaveCommand(), HeadlessScriptDry);
    EXPECT_EQ(ScreenText(24, 1, 40), "File changed on disk - overwrite (y/n): ");
    EXPECT_EQ(WhereX(), 41);

    HeadlessStart();
    GotoXY(5, 1);  // on the text's line: the answer puts the cursor back there
    HeadlessKeys({Key::Enter, 'x', c.answer});  // another key only beeps
    EXPECT_EQ(SaveCommand(), c.saved ? SaveOutcome::Saved : SaveOutcome::Cancelled);
    EXPECT_EQ(WhereX(), 5);
    EXPECT_EQ(WhereY(), 1);
    EXPECT_EQ(HeadlessBeeps(), 1);
    EXPECT_EQ(ReadBytes("test.txt"), c.saved ? "edited\r\n" : "ORIGINAL\r\n");
    EXPECT_EQ(Ed.Active.Modified, !c.saved);
    if (!c.saved) continue;
    // Saved: the next save asks nothing.
    Ed.Active.Modified = true;
    HeadlessKeys({Key::Enter});
    EXPECT_EQ(SaveCommand(), SaveOutcome::Saved);
    EXPECT_EQ(HeadlessKeysLeft(), 0);
  }
  // A new text whose file appeared since it was begun asks too.
  FreeText();
  fs::remove("new.txt");
  MakeText({"mine"}, "NEW.TXT");
  Ed.Active.BackupName = "NEW.BCK";
  WriteBytes("new.txt", "theirs\n");
  HeadlessKeys({Key::Enter, 'n'});
  EXPECT_EQ(SaveCommand(), SaveOutcome::Cancelled);
  EXPECT_EQ(ReadBytes("new.txt"), "theirs\n");
}

// A change that keeps the size, the inode and the time of the contents
// (rewritten in place, then touch -r): the status time still tells, and F3
// asks before replacing it.
TEST_F(SaveTest, AChangeHiddenByTouchDashRIsStillSeen) {
  WriteBytes("test.txt", "original\r\n");
  ChangedText({"edited"});
  struct stat before {};
  ASSERT_EQ(stat("test.txt", &before), 0);
  usleep(30000);  // past the file system's clock step
  {
    std::ofstream out("test.txt", std::ios::binary | std::ios::in | std::ios::out);
    out << "ORIGINAL\r\n";
  }
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, "test.txt", times, 0), 0);
  struct stat after {};
  ASSERT_EQ(stat("test.txt", &after), 0);
  ASSERT_EQ(after.st_ino, before.st_ino);
  ASSERT_EQ(after.st_size, before.st_size);
  ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  HeadlessKeys({Key::Enter, 'n'});
  EXPECT_EQ(SaveCommand(), SaveOutcome::Cancelled);
  EXPECT_EQ(ReadBytes("test.txt"), "ORIGINAL\r\n");
  EXPECT_TRUE(Ed.Active.Modified);
}

// A backup that cannot be made (here a directory holding a file takes the
// backup's name, which no rename replaces) is never skipped in silence: the
// save asks, N keeps the text changed and the file and the directory as
// they were, Y saves without a backup.
TEST_F(SaveTest, ABackupThatCannotBeMadeAsksBeforeTheSave) {
  for (KeyCode answer : {KeyCode('n'), KeyCode(Key::Esc), KeyCode('y')}) {
    SCOPED_TRACE(answer);
    HeadlessStart();
    WriteBytes("test.txt", "original\r\n");
    fs::remove_all("test.bck");
    fs::create_directory("test.bck");
    WriteBytes("test.bck/inside", "kept\n");
    ChangedText({"edited"});
    HeadlessKeys({Key::Enter});
    HeadlessKeys({});
    EXPECT_THROW(SaveCommand(), HeadlessScriptDry);
    EXPECT_EQ(ScreenText(24, 1, 41), "Backup not possible - save anyway (y/n): ");
    EXPECT_EQ(ReadBytes("test.txt"), "original\r\n") << "nothing is replaced while the question waits";
    // The question never answered: the save is given up as N gives it up
    // (the try at the backup touched the file's status time).
    AbortSafeSave(IoChannel);
    Ed.Active.DiskStamp = DosFileStamp("TEST.TXT");

    HeadlessStart();
    HeadlessKeys({Key::Enter, 'x', answer});  // another key only beeps
    const bool saved = answer == 'y';
    EXPECT_EQ(SaveCommand(), saved ? SaveOutcome::Saved : SaveOutcome::Cancelled);
    EXPECT_EQ(HeadlessBeeps(), 1);
    EXPECT_EQ(ReadBytes("test.txt"), saved ? "edited\r\n" : "original\r\n");
    EXPECT_EQ(Ed.Active.Modified, !saved);
    EXPECT_EQ(ReadBytes("test.bck/inside"), "kept\n");
    EXPECT_EQ(Entries(dir_), (std::set<std::string>{"test.txt", "test.bck"})) << "no new file left behind";
    if (saved) continue;
    // The try at the backup is no change on disk: the next save asks only
    // about the backup.
    HeadlessKeys({Key::Enter, 'y'});
    EXPECT_EQ(SaveCommand(), SaveOutcome::Saved);
    EXPECT_EQ(ReadBytes("test.txt"), "edited\r\n");
  }
}

// A question after a long name at "Save file: " stands alone on the message
// row: no tail of the name is left after it to read as part of the answer.
TEST_F(SaveTest, AQuestionAfterALongNameClearsTheRestOfTheRow) {
  const std::string name = "A_RATHER_LONG_NAME_OF_A_FILE_FOR_THE_MESSAGE_ROW.TXT";
  WriteBytes("a_rather_long_name_of_a_file_for_the_message_row.txt", "original\r\n");
  fs::create_directory("a_rather_long_name_of_a_file_for_the_message_row.bck");  // no backup possible
  ChangedText({"edited"}, name);
  HeadlessKeys({Key::Enter});
  HeadlessKeys({});
  EXPECT_THROW(SaveCommand(), HeadlessScriptDry);
  EXPECT_EQ(ScreenText(24, 1, 41), "Backup not possible - save anyway (y/n): ");
  EXPECT_EQ(ScreenText(24, 42, 80), std::string(39, ' '));
  AbortSafeSave(IoChannel);
}

// Codes that end or split lines, put into a line, are saved as they are,
// and the save says so.
TEST_F(SaveTest, LinesThatWillNotReadBackAlikeAreSavedAndReported) {
  ChangedText({std::string("a\nb", 3), "plain"});
  HeadlessKeys({Key::Enter});
  const std::string row = AlertWhenStuck([] { SaveCommand(); });
  EXPECT_NE(row.find("Codes 10/13/26 in lines will split the file!"), std::string::npos) << row;
  EXPECT_EQ(ReadBytes("test.txt"), "a\nb\r\nplain\r\n");
}
