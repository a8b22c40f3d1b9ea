// Each test runs in a fresh temporary directory that is its current
// directory; the directory and everything in it go afterwards.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/ioresult.h"

// SetUp saves the working directory and umask, both process-wide, and TearDown puts them back. In
// between, relative paths given to the helpers resolve inside the test's directory. A derived
// fixture that overrides either method must call this one too.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldCwd = cwd;
    std::string tmpl = (std::filesystem::temp_directory_path() / "rixfs-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so dir is copied from tmpl only afterwards.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    ASSERT_EQ(chdir(dir.c_str()), 0);
    // Fixes the modes of new files whatever the caller's umask: 0666 becomes 0644.
    oldMask = umask(022);
    DiscardIoResult();
  }
  void TearDown() override {
    umask(oldMask);
    EXPECT_EQ(chdir(oldCwd.c_str()), 0);
    // With an error code, a failed removal neither throws nor fails the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  static void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // A file that cannot be opened reads as empty.
  static std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // lstat does not follow links, so a dangling symbolic link exists here.
  static bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
  }
  // Follows links; ~0u marks failure, as no mode exceeds 07777.
  static unsigned ModeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : ~0u;
  }
  // Names in the test directory (hidden ones included).
  std::vector<std::string> Entries(const std::string& sub = ".") {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(sub)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }

  std::string dir, oldCwd;
  mode_t oldMask = 022;
};
