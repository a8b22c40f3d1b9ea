// Behaviour tests of the files layer: the editor fixture in a fresh
// temporary directory of its own, with helpers for the files in it and for
// memory that runs short.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/dosname.h"
#include "common/heap.h"
#include "editor/text/line_store.h"
#include "editor/core/tests/editor_fixture.h"
#include "editor/files/load.h"

// An environment variable set for a part of a test, put back afterwards.
struct ScopedEnv {
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }
  const char* name_;
  bool had_ = false;
  std::string old_;
};

class FilesTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(EnterTempDir());
  }

  // A text larger than memory left with its first two lines in memory, in
  // step with its overflow file and with room for many more (the memory a
  // page with little room, or a partner text that took the rest, leaves).
  static void KeepTwoLinesInMemory(FileState& f) {
    LineRec* second = f.TopLine->next;
    FreeLines(second->next, f.LastLine, ChainFrom::Here);
    second->next = nullptr;
    f.LastLine = second;
    f.NextFileLine = f.LinesBefore + 3;
    if (f.CurLine->number > 2) f.CurLine = f.TopLine;
  }

  // Keys through the main loop, as typed; a command left waiting for a key
  // fails the test, with the screen.
  void Keys(const std::vector<KeyCode>& keys) {
    for (KeyCode k : keys) HeadlessKeys({k});
    try {
      while (HeadlessKeysLeft() > 0) MainLoopStep();
    } catch (const HeadlessScriptDry&) {
      std::string screen;
      for (int row = 1; row <= 25; ++row) screen += ScreenRow(row) + "\n";
      ADD_FAILURE() << "a command waits for a key, the screen:\n" << screen;
    }
  }

  // Writes a file of the temporary directory, byte for byte.
  void WriteFile(const std::string& hostName, const std::string& bytes) {
    std::ofstream out(dir_ / hostName, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
  }

  // An overflow file of the active file holding these bytes, held open as
  // the store holds its own.
  void GiveOverflowFile(const std::string& dosName, const std::string& bytes) {
    FileState& f = Ed.Active;
    ASSERT_TRUE(CreateHeldFile(f.Overflow, dosName));
    ASSERT_EQ(pwrite(f.Overflow.fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    f.OverflowName = dosName;
    f.OverflowBytes = static_cast<int64_t>(bytes.size());
  }

  bool HostExists(const std::string& dosName) {
    std::string host = HostPath(dosName);
    return !host.empty() && std::filesystem::exists(host);
  }

  // A file named on the command line, loaded as at start-up.
  bool LoadFromCommandLine(const std::string& name) {
    Ed.Args = {name};
    Ed.UseCommandLineName = true;
    return EnterFileName();
  }

  // Runs f with no keys to give; an alert waiting for Esc stops it. Returns
  // the screen at that moment, rows joined by newlines ("" when nothing
  // waited). What f was doing is left unfinished.
  template <class F>
  std::string ScreenWhileWaiting(F f) {
    try {
      f();
    } catch (const HeadlessScriptDry&) {
      std::string all;
      for (int r = 1; r <= 25; ++r) all += ScreenRow(r) + "\n";
      InitScreenStack();  // the box that waited is never closed: start the stack afresh
      return all;
    }
    return "";
  }

  // Settings for texts larger than memory: short records, overflow files on,
  // the delivered work space and drop counts.
  void UseOverflowStore() {
    Ed.MaxLineLen = 80;
    Ed.LineRecSize = 91;
    Settings.UseOverflow = true;
    Settings.WorkSpace = 50;
    Settings.OverflowRecs = 50;
  }

  // Takes all free memory but room for `lines` line records (and a little
  // less than one more).
  void LeaveRoomFor(int lines) {
    LeaveFree(static_cast<uint32_t>(lines * Ed.LineRecSize + Ed.LineRecSize / 2));
  }

  // The bytes of a file of these lines, each ended by CR LF.
  static std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
  }
};
