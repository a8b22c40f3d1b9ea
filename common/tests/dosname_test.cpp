/*
 * Checks DOS-style names, wildcard masks, directory searches and packed times against real files
 * on the host. SetUp of DosNameTest fills a temporary directory with files of mixed case, and
 * DosListTest builds on that fixture to run whole searches. Names without a drive or root are
 * resolved from the process's current directory, so these tests need it to be the temporary one. A
 * failing call returns false and leaves its error number for IoResult.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "common/dosname.h"
#include "common/ioresult.h"
#include "temp_dir.h"

namespace {

class DosNameTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    mkdir("Docs", 0755);
    Put("Docs/ReadMe.txt", "r");
    Put("notes.TXT", "12345");
    Put("a.txt", "lower");
    // Two files differ only in case here, so the host's file system must be case-sensitive.
    // Otherwise this write would land in a.txt and the listings could not show two entries.
    Put("A.TXT", "upper");
  }
};

TEST_F(DosNameTest, MapsNamesOntoHostEntries) {
  struct Case {
    const char* dos;
    const char* host;
  };
  // Components that exist take the host's spelling, and from the first missing one on the name is
  // lowered: DOCS\NEW.TXT finds Docs, then adds new.txt. An empty result means that there is no
  // host path.
  const Case cases[] = {
      {"NOTES.TXT", "notes.TXT"},                // case-insensitive match
      {"notes.txt", "notes.TXT"},
      {"A.TXT", "A.TXT"},                        // an exact match comes first
      {"a.txt", "a.txt"},
      {"a.Txt", "A.TXT"},                        // of two near matches, always the same one
      {"DOCS\\README.TXT", "Docs/ReadMe.txt"},
      {"C:DOCS\\README.TXT", "Docs/ReadMe.txt"},
      {"c:docs/readme.txt", "Docs/ReadMe.txt"},
      {"DOCS\\NEW.TXT", "Docs/new.txt"},         // a new component is lower case
      {"NEWDIR\\SUB\\X.TXT", "newdir/sub/x.txt"},
      {".\\DOCS\\..\\NOTES.TXT", "./Docs/../notes.TXT"},
      {"..", ".."},
      {"NOTES.", "notes"},                       // a trailing point is no part of the name
      {"C:\\", "/"},
      {"\\", "/"},
      {"C:", "."},
      {"A:\\X.TXT", ""},
      {"b:X.TXT", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(HostPath(c.dos), c.host) << c.dos;
  // HostPath gives an empty string both for another drive and for an empty name; OtherDrive tells
  // which names carry a foreign drive letter.
  EXPECT_TRUE(OtherDrive("A:\\X.TXT"));
  EXPECT_TRUE(OtherDrive("d:"));
  EXPECT_FALSE(OtherDrive("c:\\X.TXT"));
  EXPECT_FALSE(OtherDrive("X.TXT"));
}

TEST_F(DosNameTest, CurrentDirectoryInDosFormAndBack) {
  std::string up = dir;
  std::transform(up.begin(), up.end(), up.begin(), ::toupper);
  std::replace(up.begin(), up.end(), '/', '\\');
  EXPECT_EQ(DosCurrentDir(), "C:" + up);
  // The upper-case path must lead back to the directory's real spelling, so every component above
  // the fixture is matched without regard to case too.
  EXPECT_EQ(HostPath(DosCurrentDir() + "\\DOCS\\README.TXT"), dir + "/Docs/ReadMe.txt");

  EXPECT_TRUE(DosChangeDir("DOCS"));
  EXPECT_EQ(DosCurrentDir(), "C:" + up + "\\DOCS");
  EXPECT_TRUE(DosChangeDir("C:.."));
  EXPECT_EQ(DosCurrentDir(), "C:" + up);
  EXPECT_FALSE(DosChangeDir("NOPE"));
  // Each failure's number is read at once, because the first error is kept until then and would
  // hide the next one. A plain file as the target gives 3, just like a missing directory.
  EXPECT_EQ(IoResult(), 3);
  EXPECT_FALSE(DosChangeDir("NOTES.TXT"));
  EXPECT_EQ(IoResult(), 3);
  EXPECT_FALSE(DosChangeDir("A:\\"));
  EXPECT_EQ(IoResult(), DosInvalidDriveError);
  // None of the three failed changes may have moved the current directory.
  EXPECT_EQ(DosCurrentDir(), "C:" + up);
  EXPECT_TRUE(DosChangeDir("C:\\"));
  EXPECT_EQ(DosCurrentDir(), "C:\\");
}

TEST_F(DosNameTest, CommandLineNamesAndPrograms) {
  EXPECT_EQ(DosFromHostArg("dir/sub/f.txt"), "dir\\sub\\f.txt");
  EXPECT_EQ(DosFromHostArg("/abs/x"), "\\abs\\x");
  EXPECT_EQ(DosFromHostArg("plain"), "plain");

  Put("tool", "#!/bin/sh\n");
  chmod("tool", 0755);
  Put("run.exe", "#!/bin/sh\n");
  chmod("run.exe", 0755);
  // Without a chmod this file gets no execute permission, which is what the DATA.EXE case relies
  // on.
  Put("data.exe", "not a program");
  // No tool.exe exists, so the match comes from dropping the extension; RUN.EXE below keeps its
  // own because run.exe is there.
  EXPECT_EQ(HostProgram("TOOL.EXE"), "tool");
  EXPECT_EQ(HostProgram("TOOL"), "tool");
  EXPECT_EQ(HostProgram("RUN.EXE"), "run.exe");
  EXPECT_EQ(HostProgram("DATA.EXE"), "") << "not executable";
  EXPECT_EQ(HostProgram("DOCS.EXE"), "") << "a directory is no program";
  EXPECT_EQ(HostProgram("MISSING.EXE"), "");
}

TEST_F(DosNameTest, LongBuiltNamesBecomeRelative) {
  const std::string leaf = "T" + std::string(50, 'X') + ".TMP";
  const std::string cwd = DosCurrentDir();
  // The leaf has 1 + 50 + 4 = 55 characters. The length of the temporary path varies by host, so
  // this makes sure the full name really is over the limit before shortening is tested.
  ASSERT_GT(cwd.size() + 1 + leaf.size(), DosNameMax);
  EXPECT_EQ(ShortestDosName("C:\\TMP\\T091505.TMP"), "C:\\TMP\\T091505.TMP") << "short names stay";
  EXPECT_EQ(ShortestDosName(cwd + "\\" + leaf), leaf);
  EXPECT_EQ(ShortestDosName(cwd + "\\DOCS\\" + leaf), "DOCS\\" + leaf);
  // Beside the current directory: up from it, when that is shorter.
  const std::string parent = cwd.substr(0, cwd.rfind('\\'));
  const std::string beside = parent + "\\SIBLING\\" + leaf;
  ASSERT_GT(beside.size(), DosNameMax);
  EXPECT_EQ(ShortestDosName(beside), "..\\SIBLING\\" + leaf);
  const std::string relative = "SUB\\" + std::string(70, 'Y');
  EXPECT_EQ(ShortestDosName(relative), relative) << "never cut";
}

TEST(DosMask, MatchesNameAndExtensionApart) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.*", "README", true},       {"*.*", "A.TXT", true},          {"*.*", "my.file.txt", true},
      {"*.TXT", "notes.txt", true},  {"*.TXT", "notes.doc", false},   {"*.TXT", "TXT", false},
      {"*.TXT", "my.file.txt", true}, {"A?C.*", "ABC.X", true},       {"A?C.*", "abc", true},
      {"A?C.*", "AC.X", false},      {"A?C.*", "ABBC.X", false},      {"A??.*", "A.X", true},
      {"*", "README", true},         {"*", "A.TXT", false},           {"*.", "README", true},
      {"AB*.T?T", "abcdef.txt", true}, {"*.T?", "X.TXT", false},     {"NOTES.TXT", "notes.txt", true},
      {"NOTES.TXT", "notes.txt2", false},
  };
  for (const Case& c : cases) EXPECT_EQ(DosMaskMatch(c.mask, c.name), c.match) << c.mask << " vs " << c.name;
}

class DosListTest : public DosNameTest {
 protected:
  // Runs a search to its end. The host returns entries in no fixed order, so they are sorted by
  // name to make the results comparable.
  std::vector<DosDirEntry> List(const std::string& mask, uint8_t attrs) {
    std::vector<DosDirEntry> out;
    DosFind find;
    DosDirEntry e;
    for (bool more = DosFindFirst(mask, attrs, find, e); more; more = DosFindNext(find, e)) out.push_back(e);
    std::sort(out.begin(), out.end(), [](const DosDirEntry& a, const DosDirEntry& b) { return a.name < b.name; });
    return out;
  }
  static std::vector<std::string> Names(const std::vector<DosDirEntry>& es) {
    std::vector<std::string> out;
    for (const DosDirEntry& e : es) out.push_back(e.name);
    return out;
  }
};

TEST_F(DosListTest, ListsMatchingEntriesInDosForm) {
  Put("a_name_of_16_chr", "x");  // more than an entry holds
  Put("fifteen_chars.x", "x");
  Put(".hidden", "x");
  using V = std::vector<std::string>;

  std::vector<DosDirEntry> files = List("*.*", 0);
  // With no attributes asked for, Docs and .hidden stay out. Both a.txt and A.TXT appear, under
  // the same DOS name, and the 16-character name is skipped while the one of 15 is kept.
  EXPECT_EQ(Names(files), (V{"A.TXT", "A.TXT", "FIFTEEN_CHARS.X", "NOTES.TXT"}));
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[3].size, 5u);
  EXPECT_EQ(files[3].attr, DosAttrArchive);

  std::vector<DosDirEntry> all = List("*.*", DosAttrDirectory | DosAttrHidden);
  // Attributes widen the search: ordinary files are still listed beside directories and hidden
  // entries.
  EXPECT_EQ(Names(all), (V{".", "..", ".HIDDEN", "A.TXT", "A.TXT", "DOCS", "FIFTEEN_CHARS.X", "NOTES.TXT"}));
  auto docs = std::find_if(all.begin(), all.end(), [](const DosDirEntry& e) { return e.name == "DOCS"; });
  ASSERT_NE(docs, all.end());
  EXPECT_TRUE(docs->attr & DosAttrDirectory);

  EXPECT_EQ(Names(List("N*.T?T", 0)), (V{"NOTES.TXT"}));
  EXPECT_EQ(Names(List("docs\\*.TXT", 0)), (V{"README.TXT"}));
  EXPECT_EQ(Names(List(DosCurrentDir() + "\\DOCS\\R*.*", 0)), (V{"README.TXT"}));

  struct Miss {
    const char* mask;
    int error;
  };
  // Error 2 means the directory exists but nothing fits the mask; 3 means the directory itself is
  // missing.
  for (const Miss& m : {Miss{"*.ZZZ", 2}, Miss{"NOPE\\*.*", 3}, Miss{"A:*.*", DosInvalidDriveError}}) {
    DosFind find;
    DosDirEntry e;
    EXPECT_FALSE(DosFindFirst(m.mask, 0, find, e)) << m.mask;
    EXPECT_EQ(IoResult(), m.error) << m.mask;
  }
}

TEST_F(DosListTest, ReadOnlyFlagAndPackedTime) {
  struct tm when = {};
  // tm_year counts from 1900 and tm_mon from 0, so month 5 is June and must come back as 6.
  when.tm_year = 2023 - 1900;
  when.tm_mon = 5;
  when.tm_mday = 15;
  when.tm_hour = 10;
  when.tm_min = 20;
  when.tm_sec = 31;
  // Lets mktime decide on daylight saving, so the local time read back is the one set here in any
  // time zone.
  when.tm_isdst = -1;
  struct timeval tv[2] = {{mktime(&when), 0}, {mktime(&when), 0}};
  ASSERT_EQ(utimes("notes.TXT", tv), 0);
  chmod("notes.TXT", 0444);

  std::vector<DosDirEntry> es = List("NOTES.TXT", 0);
  ASSERT_EQ(es.size(), 1u);
  EXPECT_TRUE(es[0].attr & DosAttrReadOnly);  // for every user, root included
  DosDateTime t = UnpackDosTime(es[0].time);
  EXPECT_EQ(t.year, 2023);
  EXPECT_EQ(t.month, 6);
  EXPECT_EQ(t.day, 15);
  EXPECT_EQ(t.hour, 10);
  EXPECT_EQ(t.minute, 20);
  EXPECT_EQ(t.second, 30);  // two-second steps
  // Time 0 lies in 1970, before the DOS calendar begins, and is raised to its first day.
  DosDateTime early = UnpackDosTime(PackDosTime(0));
  EXPECT_EQ(early.year, 1980);
  EXPECT_EQ(early.month, 1);
  EXPECT_EQ(early.day, 1);
}

}  // namespace
