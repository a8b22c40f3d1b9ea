// The memory test before a line is added, and the overflow file's names,
// creation and removal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>

#include "common/dosname.h"
#include "common/testing/headless.h"
#include "common/heap.h"
#include "common/ioresult.h"
#include "config/settings.h"
#include "editor/text/text_io.h"
#include "editor/text/overflow.h"
#include "editor/files/tests/files_fixture.h"

namespace {

class OverflowTest : public FilesTest {
 protected:
  std::string Dir() {
    std::string d = DosCurrentDir();
    if (d.back() != '\\') d += '\\';
    return d;
  }
};

TEST_F(OverflowTest, MemoryCheckTellsWhetherOneMoreLineFitsAndSaysSoByKind) {
  const struct {
    MemoryFull kind;
    const char* alert;  // "" = silent
  } kinds[] = {{MemoryFull::Silent, ""},
               {MemoryFull::Terminated, "Memory Full-Function Terminated!"},
               {MemoryFull::Partial, "Memory full -- editing partial file!"}};

  const uint32_t free = HeapFreeBytes();
  for (const auto& k : kinds) {
    // Room enough: true, silent, and the probe is given back.
    EXPECT_TRUE(MemoryCheck(k.kind)) << k.alert;
    EXPECT_EQ(HeapFreeBytes(), free) << k.alert;
  }

  LeaveFree(static_cast<uint32_t>(Ed.LineRecSize) - 1);
  for (const auto& k : kinds) {
    bool fits = true;
    std::string screen = ScreenWhileWaiting([&] { fits = MemoryCheck(k.kind); });
    if (*k.alert) {
      EXPECT_NE(screen.find(k.alert), std::string::npos) << screen;
      HeadlessKeys({Key::Esc});
      EXPECT_FALSE(MemoryCheck(k.kind));
      EXPECT_EQ(HeadlessKeysLeft(), 0);
    } else {
      EXPECT_EQ(screen, "") << "the silent check waited for a key";
      EXPECT_FALSE(fits);
    }
  }

  // Exactly one record's room is enough.
  ReleaseFiller();
  LeaveFree(static_cast<uint32_t>(Ed.LineRecSize));
  EXPECT_TRUE(MemoryCheck(MemoryFull::Silent));
}

TEST_F(OverflowTest, TempFileNameIsTheTimeOfDayInTheCurrentDirectory) {
  const struct {
    int h, m, s;
    const char* stem;
  } times[] = {{9, 15, 5, "T091505.TMP"}, {0, 0, 0, "T000000.TMP"}, {23, 59, 9, "T235909.TMP"}};
  for (const auto& t : times) {
    HeadlessSetClock(static_cast<uint32_t>(((t.h * 60 + t.m) * 60 + t.s) * 1000 + 990));
    EXPECT_EQ(TempFileName(), Dir() + t.stem);
  }
}

TEST_F(OverflowTest, TempFileNameGivesAnotherNameWhenTheNameIsTaken) {
  const std::string base = Dir() + "T091505.TMP";
  const std::regex other(std::regex_replace(Dir(), std::regex(R"([\\.])"), R"(\$&)") +
                         R"(T0915(0[A-Z]|[A-Z][A-Z])\.TMP)");

  Ed.Active.OverflowName = base;  // in use by this file
  std::string n1 = TempFileName();
  EXPECT_TRUE(std::regex_match(n1, other)) << n1;

  Ed.Active.OverflowName.clear();
  Ed.Other.OverflowName = base;  // in use by the other file
  EXPECT_TRUE(std::regex_match(TempFileName(), other));

  // Present on disk, though no file uses it; and the next name taken too.
  Ed.Other.OverflowName.clear();
  Ed.Active.OverflowName = n1;
  WriteFile("t091505.tmp", "");
  std::string n2 = TempFileName();
  EXPECT_TRUE(std::regex_match(n2, other)) << n2;
  EXPECT_NE(n2, n1);
  EXPECT_FALSE(HostExists(n2));
}

TEST_F(OverflowTest, TempFileNameInADeepDirectoryIsRelativeRatherThanCut) {
  std::filesystem::path deep = dir_;
  while (DosCurrentDir().size() + 12 <= 64) {
    deep /= "abcdefgh";
    std::filesystem::create_directory(deep);
    std::filesystem::current_path(deep);
  }
  EXPECT_EQ(TempFileName(), "T091505.TMP");
}

// A text that fits in memory has no overflow file; the first drop of
// lines writes it whole into one, private to its owner.
TEST_F(OverflowTest, TheOverflowFileIsMadeWhenTheTextFirstNeedsIt) {
  Settings.UseOverflow = true;
  MakeText({"one", "two"}, "A.TXT");
  EmptyOverflowStore();
  const FileState& f = Ed.Active;
  EXPECT_EQ(f.OverflowName, "");
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
  UpdateOverflow(OverflowRewrite::Always);
  EXPECT_EQ(f.OverflowName, Dir() + "T091505.TMP");
  EXPECT_EQ(f.LinesBefore, 0);
  EXPECT_EQ(f.NextFileLine, 0);
  EXPECT_EQ(f.TotalLines, 2);
  std::string host = HostPath(f.OverflowName);
  ASSERT_TRUE(std::filesystem::exists(host));
  EXPECT_EQ(std::filesystem::file_size(host), 10u);  // "one\r\ntwo\r\n"
  struct stat st {};
  ASSERT_EQ(stat(host.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u) << std::oct << st.st_mode;
  EXPECT_FALSE(IsOpen(OverflowChannel));

  // The other file, in the same second, gets its own file.
  std::swap(Ed.Active, Ed.Other);
  MakeText({"three"}, "B.TXT");
  UpdateOverflow(OverflowRewrite::Always);
  EXPECT_NE(Ed.Active.OverflowName, Ed.Other.OverflowName);
  EXPECT_TRUE(HostExists(Ed.Active.OverflowName));
  EXPECT_TRUE(HostExists(Ed.Other.OverflowName));
}

TEST_F(OverflowTest, TheOverflowFileNeverFollowsALinkToAnotherFile) {
  // A link put where the next name points is not written through.
  std::filesystem::create_symlink(dir_ / "victim", dir_ / "t091505.tmp");
  Settings.UseOverflow = true;
  MakeText({"a"}, "A.TXT");
  UpdateOverflow(OverflowRewrite::Always);
  EXPECT_NE(Ed.Active.OverflowName, Dir() + "T091505.TMP");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "victim"));
  EXPECT_TRUE(HostExists(Ed.Active.OverflowName));
}

TEST_F(OverflowTest, DeleteOverflowFilesRemovesBothAndLeavesNoErrorPending) {
  Settings.UseOverflow = true;
  MakeText({"a"}, "A.TXT");
  UpdateOverflow(OverflowRewrite::Always);
  std::swap(Ed.Active, Ed.Other);
  MakeText({"b"}, "B.TXT");
  UpdateOverflow(OverflowRewrite::Always);
  const std::string a = Ed.Active.OverflowName, b = Ed.Other.OverflowName;
  ASSERT_TRUE(HostExists(a) && HostExists(b));
  DeleteOverflowFiles();
  EXPECT_FALSE(HostExists(a));
  EXPECT_FALSE(HostExists(b));
  EXPECT_EQ(Ed.Active.OverflowName, "");
  EXPECT_EQ(Ed.Other.OverflowName, "");

  // A file already gone is no error.
  Ed.Active.OverflowName = a;
  DeleteOverflowFiles();
  EXPECT_EQ(PeekIoResult(), 0);
}

}  // namespace
