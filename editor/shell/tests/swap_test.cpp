// Commands with the editor swapped out: the swap file (its one creation, its
// pieces, a taken name, too little room, faults while the child runs) and the
// expanded-memory branch against a stand-in of its interface.
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "common/host_file.h"
#include "common/testing/file_faults.h"
#include "editor/shell/tests/shell_fixture.h"

namespace {
// Expanded memory in ordinary memory: 16 KB pages behind a frame of four.
struct EmsStandIn {
  bool refuse = false, noFrame = false;
  int failMapAt = -1;  // the map call (counted from 0) that fails
  int maps = 0, allocations = 0, askedPages = 0;
  std::vector<int> released;
  std::vector<std::vector<uint8_t>> pages;
  int mapped = -1;
  alignas(16) uint8_t frame[4 * EmsPageBytes];

  // What the frame holds goes back to the page mapped there.
  void Unmap() {
    if (mapped >= 0) std::memcpy(pages[static_cast<size_t>(mapped)].data(), frame, EmsPageBytes);
  }
};
EmsStandIn E;
const EmsInterface standInEms{
    [] { return true; },
    [](int pages) {
      ++E.allocations;
      E.askedPages = pages;
      if (E.refuse) return -1;
      E.pages.assign(static_cast<size_t>(pages), std::vector<uint8_t>(EmsPageBytes, 0));
      return 7;
    },
    []() -> uint8_t* { return E.noFrame ? nullptr : E.frame; },
    [](int handle, int logical, int physical) {
      if (E.maps++ == E.failMapAt || handle != 7 || physical != 0 || logical >= static_cast<int>(E.pages.size()))
        return false;
      E.Unmap();
      E.mapped = logical;
      std::memcpy(E.frame, E.pages[static_cast<size_t>(logical)].data(), EmsPageBytes);
      return true;
    },
    [](int) {},
    [](int) { E.Unmap(); },
    [](int handle) { E.released.push_back(handle); },
};

// A page-aligned area of a given size standing for the heap, filled with a pattern.
struct Area {
  uint8_t* p = nullptr;
  size_t bytes = 0;
  explicit Area(size_t n) : bytes(n) {
    p = static_cast<uint8_t*>(mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(i * 7 + i / 251);
  }
  ~Area() { munmap(p, bytes); }
  bool Intact() const {
    for (size_t i = 0; i < bytes; ++i)
      if (p[i] != static_cast<uint8_t>(i * 7 + i / 251)) return false;
    return true;
  }
};

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Pages of a range that are in memory.
int ResidentPages(const uint8_t* start, size_t bytes) {
  size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  size_t n = (bytes + page - 1) / page;
  std::vector<unsigned char> in(n);
  if (mincore(const_cast<uint8_t*>(start), n * page, in.data()) != 0) return -1;
  int count = 0;
  for (unsigned char c : in) count += c & 1;
  return count;
}

int64_t FreeSpace = 0;
int FreeSpaceAsked = 0;
int64_t StandInDisk(const std::string&) {
  ++FreeSpaceAsked;
  return FreeSpace;
}

// A termination signal set by a test is gone when the test ends, however it ends.
struct SignalCleared {
  ~SignalCleared() { TerminationSignal = 0; }
};

class SwapTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    EnterTempDir();
    Settings.SwapFile = true;
    E = EmsStandIn{};
    FreeSpaceAsked = 0;
  }
  // The heap's image as it stands.
  static std::string HeapImage() {
    HeapImageOpen();
    std::string s(reinterpret_cast<const char*>(HeapImageStart()), HeapImageBytes());
    HeapImageClose();
    return s;
  }
};

TEST_F(SwapTest, TheHeapGoesToTheSwapFileItsPagesAreGivenBackAndItComesBackWhole) {
  MakeText(Numbered(400));
  const std::string image = HeapImage();
  ASSERT_GT(image.size(), 400u * 131);
  std::string fileDuringChild;
  int residentDuringChild = -1;
  WhileChildRuns = [&] {
    fileDuringChild = FileBytes("swap.$$$");
    residentDuringChild = ResidentPages(HeapImageStart(), HeapImageBytes());
  };
  RunDosCommand("%true");
  EXPECT_EQ(fileDuringChild.size(), image.size());
  EXPECT_TRUE(fileDuringChild == image);
  EXPECT_EQ(residentDuringChild, 0);
  EXPECT_EQ(Texts(), Numbered(400));
  EXPECT_TRUE(HeapImage() == image);
  // The screen a person sees at the pause.
  EXPECT_EQ(Trimmed(FirstWait()[0]), "Type exit to return to RIX!");
  EXPECT_EQ(Trimmed(FirstWait()[1]), "Releasing memory...");
  EXPECT_EQ(Trimmed(FirstWait()[2]), "");
  EXPECT_EQ(Trimmed(FirstWait()[3]), "Memory restored...");
  EXPECT_EQ(Trimmed(FirstWait()[4]), "Press any key to continue...");
  // The swap file stays for later commands; the editor's end deletes it.
  EXPECT_EQ(FileSize("swap.$$$"), static_cast<off_t>(image.size()));
  ResetSwapState();
  EXPECT_EQ(FileSize("swap.$$$"), -1);
}

TEST_F(SwapTest, ASecondCommandReusesTheSwapFileWithoutAskingForRoomAgain) {
  SetSwapDiskFree(StandInDisk);
  FreeSpace = int64_t(1) << 30;
  RunDosCommand("%one");
  const std::string path = Swap.SwapFile.path;
  const int fd = Swap.SwapFile.fd;
  RunDosCommand("%two");
  EXPECT_EQ(FreeSpaceAsked, 1);
  EXPECT_EQ(Swap.SwapFile.path, path);
  EXPECT_EQ(Swap.SwapFile.fd, fd);
  EXPECT_EQ(ChildCalls.size(), 2u);
  EXPECT_TRUE(PrepareSwap("SWAP.$$$"));
}

TEST_F(SwapTest, FreeSpaceMustBeGreaterThanTheImage) {
  SetSwapDiskFree(StandInDisk);
  FreeSpace = HeapImageBytes();
  // No command is asked for: the alert, then Esc.
  KeysAtWait = {{Key::Esc}};
  DosCommand();
  ASSERT_EQ(ScreensAtWait.size(), 1u);
  const std::string text = "Error 12 ---- Swap file not allocated";
  EXPECT_EQ(FirstWait()[7].substr(42 - text.size() / 2 - 1, text.size()), text);
  EXPECT_EQ(FirstWait()[23].find("Cmd:"), std::string::npos);
  EXPECT_TRUE(ChildCalls.empty());
  EXPECT_FALSE(Settings.SwapFile);
  EXPECT_EQ(FileSize("swap.$$$"), -1);
  // The next F10 runs its command without swapping.
  ScreensAtWait.clear();
  RunDosCommand("%true");
  ASSERT_EQ(ChildCalls.size(), 1u);
  EXPECT_EQ(Trimmed(FirstWait()[1]), "Press any key to continue...");
  // One byte more is room enough.
  ResetSwapState();
  FreeSpace = HeapImageBytes() + 1;
  EXPECT_TRUE(PrepareSwap("SWAP.$$$"));
  EXPECT_EQ(FileSize("swap.$$$"), 0);
}

TEST_F(SwapTest, ATakenNameGivesAnotherAndWhatHoldsItIsLeftAlone) {
  std::ofstream("elsewhere") << "keep";
  struct Case {
    const char* name;
    bool link;
  } cases[] = {{"a file of that name", false}, {"a symbolic link of that name", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSwapState();
    unlink("swap.$$$");
    if (c.link)
      ASSERT_EQ(symlink("elsewhere", "swap.$$$"), 0);
    else
      std::ofstream("swap.$$$") << "mine";
    ASSERT_TRUE(PrepareSwap("SWAP.$$$"));
    EXPECT_TRUE(Swap.SwapFile.path.ends_with("swap1.$$$")) << Swap.SwapFile.path;
    ChildCalls.clear();
    RunDosCommand("%true");
    EXPECT_EQ(ChildCalls.size(), 1u);
    EXPECT_EQ(FileBytes("elsewhere"), "keep");
    EXPECT_EQ(FileBytes("swap.$$$"), c.link ? "keep" : "mine");
  }
}

TEST_F(SwapTest, TheEditorsEndDeletesItsOwnSwapFileAfterAChangeOfDirectory) {
  ASSERT_TRUE(PrepareSwap("SWAP.$$$"));
  mkdir("other", 0755);
  std::ofstream("other/swap.$$$") << "a user's file";
  ASSERT_EQ(chdir("other"), 0);
  ResetSwapState();
  EXPECT_EQ(FileBytes("swap.$$$"), "a user's file");
  EXPECT_EQ(FileSize("../swap.$$$"), -1);
}

TEST_F(SwapTest, TheImageMovesInPiecesThatCoverItExactly) {
  struct Case {
    size_t bytes;
    off_t cutTo;  // the swap file's length after the child
    int exitCode; // -1: the editor goes on
  } cases[] = {{32768, 32768, -1}, {32768, 32767, 254}, {32768 + 100, 32768, 254}, {32768 + 100, 32868, -1},
               {5 * 32768 + 1, 5 * 32768 + 1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    SCOPED_TRACE(c.cutTo);
    ResetSwapState();
    Area area(c.bytes);
    SetSwapArea(area.p, static_cast<uint32_t>(c.bytes));
    off_t sizeDuringChild = -1;
    WhileChildRuns = [&] {
      sizeDuringChild = FileSize("swap.$$$");
      truncate("swap.$$$", c.cutTo);
    };
    int code = ExitCodeOf([&] { EXPECT_EQ(SwapExec("/bin/true", {"true"}), 1); });
    // No swap space prepared yet: nothing is run.
    EXPECT_EQ(code, -1);
    ASSERT_TRUE(PrepareSwap("SWAP.$$$"));
    int result = -2;
    code = ExitCodeOf([&] { result = SwapExec("/bin/true", {"true"}); });
    EXPECT_EQ(sizeDuringChild, static_cast<off_t>(c.bytes));
    EXPECT_EQ(code, c.exitCode);
    if (c.exitCode < 0) {
      EXPECT_EQ(result, 0);
      EXPECT_TRUE(area.Intact());
    }
  }
}

TEST_F(SwapTest, ASwapFileRemovedWhileTheChildRunsStillGivesTheImageBack) {
  MakeText(Numbered(50));
  WhileChildRuns = [] { unlink("swap.$$$"); };
  RunDosCommand("%true");
  EXPECT_EQ(Ed.CommandResult, 0);
  EXPECT_EQ(Texts(), Numbered(50));
}

TEST_F(SwapTest, AHangUpWhileTheChildRunsEndsTheEditorWithItsTextBackAndTheSwapFileGone) {
  MakeText(Numbered(100));
  const SignalCleared cleared;
  WhileChildRuns = [] { TerminationSignal = SIGHUP; };
  // The signal ends the editor at its next wait for a key (the pause), after
  // the image came back; the exit hooks delete the swap file. Anything else
  // thrown fails the test.
  const int code = ExitCodeOf([&] { RunDosCommand("%true", {{' '}}); });
  EXPECT_EQ(code, 128 + SIGHUP);
  EXPECT_EQ(Texts(), Numbered(100));
  EXPECT_EQ(FileSize("swap.$$$"), -1);
}

// The swap file's writes go through the file layer: a disk that fails there
// fails the swap-out, at its first piece or at a later one.
TEST_F(SwapTest, AFailedSwapOutRunsNothingAndTheEditorGoesOn) {
  const struct {
    const char* name;
    FileFault fault;
    uint64_t after;
  } cases[] = {{"a write error at once", FileFault::Write, 0},
               {"the disk full in the second piece", FileFault::DiskFull, SwapDiskPiece + 10}};
  MakeText(Numbered(600));
  ASSERT_GT(HeapImageBytes(), 2 * SwapDiskPiece);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSwapState();
    ChildCalls.clear();
    ScreensAtWait.clear();
    ASSERT_TRUE(PrepareSwap("SWAP.$$$"));
    InjectFileFault(c.fault, c.after);
    RunDosCommand("%true", {{Key::Esc}});
    ClearFileFaults();
    EXPECT_TRUE(ChildCalls.empty());
    EXPECT_EQ(Ed.CommandResult, 1);
    const std::string text = "Error 1 ---- Swap error";
    EXPECT_EQ(FirstWait()[7].substr(42 - text.size() / 2 - 1, text.size()), text);
    EXPECT_EQ(Texts(), Numbered(600));
    EXPECT_TRUE(Settings.SwapFile);  // only a missing swap space switches swapping off
  }
}

// So do its reads: a piece that cannot be read back ends the editor (254).
TEST_F(SwapTest, AReadErrorBringingTheImageBackEndsTheEditor) {
  Area area(3 * SwapDiskPiece);
  SetSwapArea(area.p, static_cast<uint32_t>(area.bytes));
  ASSERT_TRUE(PrepareSwap("SWAP.$$$"));
  WhileChildRuns = [] { InjectFileFault(FileFault::Read, SwapDiskPiece + 100); };
  const int code = ExitCodeOf([] { SwapExec("/bin/true", {"true"}); });
  ClearFileFaults();
  EXPECT_EQ(code, 254);
  EXPECT_EQ(ChildCalls.size(), 1u);
}

// The swap-out is long work like any other write: a hang-up while it runs
// ends the editor there, with its memory whole, before the command runs.
TEST_F(SwapTest, AHangUpWhileTheImageGoesOutEndsTheEditorBeforeTheCommand) {
  MakeText(Numbered(400));
  const SignalCleared cleared;
  static int writes = 0;
  writes = 0;
  HostCalls.write = [](int fd, const void* buf, size_t n) {
    if (++writes == 2) TerminationSignal = SIGHUP;
    return RealHostCalls.write(fd, buf, n);
  };
  const int code = ExitCodeOf([&] { RunDosCommand("%true"); });
  HostCalls = RealHostCalls;
  EXPECT_EQ(code, 128 + SIGHUP);
  EXPECT_GE(writes, 2);
  EXPECT_TRUE(ChildCalls.empty());
  EXPECT_EQ(Texts(), Numbered(400));
  EXPECT_EQ(FileSize("swap.$$$"), -1);
}

TEST_F(SwapTest, ExpandedMemoryTakesTheImageInPagesAndNoSwapFileIsMade) {
  SetEmsInterface(&standInEms);
  const size_t bytes = 3 * EmsPageBytes + 5;
  Area area(bytes);
  SetSwapArea(area.p, static_cast<uint32_t>(bytes));
  std::vector<std::vector<uint8_t>> pagesDuringChild;
  bool areaCleared = false;
  WhileChildRuns = [&] {
    E.Unmap();
    pagesDuringChild = E.pages;
    areaCleared = ResidentPages(area.p, bytes) == 0;
  };
  RunDosCommand("%true");
  EXPECT_EQ(E.askedPages, 4);
  ASSERT_EQ(pagesDuringChild.size(), 4u);
  for (size_t page = 0; page < 4; ++page) {
    size_t n = page < 3 ? EmsPageBytes : 5;
    EXPECT_EQ(std::memcmp(pagesDuringChild[page].data(), area.p + page * EmsPageBytes, n), 0) << page;
  }
  EXPECT_TRUE(areaCleared);
  EXPECT_TRUE(area.Intact());
  EXPECT_EQ(FileSize("swap.$$$"), -1);
  // A second command uses the same pages.
  RunDosCommand("%true");
  EXPECT_EQ(E.allocations, 1);
  EXPECT_EQ(ChildCalls.size(), 2u);
  EXPECT_TRUE(area.Intact());
  ResetSwapState();
  EXPECT_EQ(E.released, std::vector<int>{7});
}

TEST_F(SwapTest, WithoutPagesOrFrameTheDiskIsUsed) {
  SetEmsInterface(&standInEms);
  for (bool refuse : {true, false}) {
    SCOPED_TRACE(refuse ? "allocation refused" : "no page frame");
    ResetSwapState();
    E = EmsStandIn{};
    E.refuse = refuse;
    E.noFrame = !refuse;
    off_t fileDuringChild = -1;
    WhileChildRuns = [&] { fileDuringChild = FileSize("swap.$$$"); };
    RunDosCommand("%true");
    EXPECT_GT(fileDuringChild, 0);
    EXPECT_EQ(E.released, refuse ? std::vector<int>{} : std::vector<int>{7});
  }
}

TEST_F(SwapTest, ExpandedMemoryFaults) {
  SetEmsInterface(&standInEms);
  const size_t bytes = 2 * EmsPageBytes;
  Area area(bytes);
  SetSwapArea(area.p, static_cast<uint32_t>(bytes));
  // A page that cannot be mapped while the image goes out: code 1, nothing run.
  E.failMapAt = 1;
  RunDosCommand("%true", {{Key::Esc}});
  EXPECT_EQ(Ed.CommandResult, 1);
  EXPECT_TRUE(ChildCalls.empty());
  EXPECT_TRUE(area.Intact());
  // One that cannot be mapped while it comes back ends the editor with 253.
  E.maps = 0;
  E.failMapAt = 3;
  int code = ExitCodeOf([] { SwapExec("/bin/true", {"true"}); });
  EXPECT_EQ(code, 253);
}
}  // namespace
