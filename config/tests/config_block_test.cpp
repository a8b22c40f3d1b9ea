/*
 * Checks the configuration block byte for byte, in memory and inside the built editor executable.
 * ExpectedImage assembles the wanted bytes from literals and kBuiltIns, and the tests compare them
 * with ConfigData or with the file at RIX24_PATH. ConfigData is global and some tests patch it, so
 * the fixture resets it before and after each of its tests. FindBlock repeats the customizer's
 * simple marker search, so a build in which that search would miss the block fails here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/config_block.h"

namespace {

// The built-in parameter words, written out independently of the block's
// own table.
struct BuiltIn {
  int n;
  int16_t value;
};
// Must run from 1 to 52 without gaps: ExpectedImage appends the values in table order and does not
// look at n.
const BuiltIn kBuiltIns[] = {
    {1, 3},    {2, 6},    {3, 1},    {4, 999},  {5, 55},   {6, 5},    {7, 63},   {8, 32},   {9, 10},
    {10, 58},  {11, 2},   {12, 1},   {13, 0},   {14, 1},   {15, 1},   {16, 50},  {17, 50},  {18, 1},
    {19, 1},   {20, 0},   {21, 0},   {22, 0},   {23, 0x1F}, {24, 0x31}, {25, 0x30}, {26, 0x70}, {27, 0},
    {28, 0},   {29, 0},   {30, 0},   {31, 0},   {32, 0},   {33, 0x51}, {34, 0x50}, {35, 0x5F}, {36, 0x0E},
    {37, 0x0B}, {38, 0x1F}, {39, 0x39}, {40, 0x3B}, {41, 0x31}, {42, 0x4E}, {43, 0x4F}, {44, 0x4E}, {45, 0x71},
    {46, 0x70}, {47, 0x70}, {48, 0x0B}, {49, 0x06}, {50, 0x31}, {51, 0},   {52, 24},
};

// Builds a string with a leading count byte: "F1" becomes 2, 'F', '1'. The count is one byte, so
// the text may have at most 255 characters.
std::vector<uint8_t> Counted(const std::string& s) {
  std::vector<uint8_t> v(s.size() + 1);
  v[0] = static_cast<uint8_t>(s.size());
  std::copy(s.begin(), s.end(), v.begin() + 1);
  return v;
}

// The whole block and what follows it, as it must stand in the executable.
std::vector<uint8_t> ExpectedImage() {
  std::vector<uint8_t> b = Counted("StartKeyTable");
  for (int k = 1; k <= 388; ++k) {
    // Words are stored low byte first: entry 328 (0x148) becomes 0x48, 0x01.
    b.push_back(static_cast<uint8_t>(k & 0xFF));
    b.push_back(static_cast<uint8_t>(k >> 8));
  }
  for (const BuiltIn& p : kBuiltIns) {
    b.push_back(static_cast<uint8_t>(p.value & 0xFF));
    b.push_back(static_cast<uint8_t>(static_cast<uint16_t>(p.value) >> 8));
  }
  for (int m = 1; m <= 10; ++m) {
    std::vector<uint8_t> s = Counted("F" + std::to_string(m));
    // Every macro occupies 65 bytes, the count and room for 64 characters, so the unused tail has
    // to be filled with zeros to keep the next macro at its offset.
    s.resize(65, 0);
    b.insert(b.end(), s.begin(), s.end());
  }
  std::vector<uint8_t> tail = Counted("EndKeyTable");
  b.insert(b.end(), tail.begin(), tail.end());
  // Start marker 14, key words 2 * 388 = 776, parameters 2 * 52 = 104, macros 10 * 65 = 650, end
  // marker 12: together 1556.
  EXPECT_EQ(b.size(), 1556u);
  // These two strings follow the block directly, each with its own count byte, and bring the image
  // to 1556 + 4 + 12 = 1572 bytes.
  for (const std::string& s : {std::string("BCK"), std::string("Release 2.4")}) {
    std::vector<uint8_t> c = Counted(s);
    b.insert(b.end(), c.begin(), c.end());
  }
  return b;
}

// A file that cannot be opened gives an empty vector; the size check in the executable test turns
// that into a failure.
std::vector<uint8_t> ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The customizer's search: bytes in turn against the 13 marker characters; a
// byte that differs restarts matching with the next byte. Returns the offset
// of the block's length byte, or -1.
long FindBlock(const std::vector<uint8_t>& bytes, size_t from) {
  const std::string marker = "StartKeyTable";
  size_t matched = 0;
  for (size_t i = from; i < bytes.size(); ++i) {
    if (bytes[i] == static_cast<uint8_t>(marker[matched])) {
      // Here i is the offset of the 13th marker character, so i - 13 is the byte before the
      // marker. With three bytes ahead of the marker the last character is at 15 and the result is
      // 2.
      if (++matched == marker.size()) return static_cast<long>(i) - 13;
    } else {
      matched = 0;
    }
  }
  return -1;
}

int Occurrences(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& what) {
  int count = 0;
  for (auto it = bytes.begin();; ++it) {
    // The next search starts one byte after the previous hit, so overlapping copies would be
    // counted as well.
    it = std::search(it, bytes.end(), what.begin(), what.end());
    if (it == bytes.end()) return count;
    ++count;
  }
}

class ConfigBlockTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetConfigBlock(); }
  void TearDown() override { ResetConfigBlock(); }
};

TEST_F(ConfigBlockTest, InMemoryBytesAreTheBuiltInLayout) {
  std::vector<uint8_t> want = ExpectedImage();
  const uint8_t* have = reinterpret_cast<const uint8_t*>(&ConfigData);
  // The size is asserted first because the loop reads ConfigData through a byte pointer up to
  // want.size().
  ASSERT_EQ(sizeof ConfigData, want.size());
  for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(have[i], want[i]) << "offset " << i;
}

TEST_F(ConfigBlockTest, AccessorsReadTheBytes) {
  for (const BuiltIn& p : kBuiltIns) EXPECT_EQ(ParamWord(p.n), p.value) << "parameter " << p.n;
  EXPECT_EQ(KeyMapEntry(1), 1);
  EXPECT_EQ(KeyMapEntry(328), 328);  // Up means command Up
  EXPECT_EQ(KeyMapEntry(388), 388);
  EXPECT_EQ(Macro(1), "F1");
  EXPECT_EQ(Macro(10), "F10");
  EXPECT_EQ(BackupExtension(), "BCK");
  EXPECT_EQ(ReleaseText(), "Release 2.4");

  // A patched block changes what the editor reads: the accessors hold no copy.
  ConfigData.block[KeyTabOffset + 2 * 3] = 0x34;  // parameter 4, low byte
  ConfigData.block[KeyTabOffset + 2 * 3 + 1] = 0x12;
  EXPECT_EQ(ParamWord(4), 0x1234);
  ConfigData.block[KeyMapOffset + 2 * 327] = 0x48;  // word 328 -> 0x148
  EXPECT_EQ(KeyMapEntry(328), 0x148);
}

TEST_F(ConfigBlockTest, WritesLandInTheBlockAndResetRestoresEverything) {
  SetParamWord(1, -2);
  // -2 is the word 0xFFFE, stored low byte first.
  EXPECT_EQ(ConfigData.block[KeyTabOffset], 0xFE);
  EXPECT_EQ(ConfigData.block[KeyTabOffset + 1], 0xFF);
  EXPECT_EQ(ParamWord(1), -2);
  SetParamWord(52, 7);
  EXPECT_EQ(ParamWord(52), 7);
  EXPECT_EQ(ParamWord(51), 0);  // neighbour untouched

  SetMacro(3, std::string(70, 'x'));
  EXPECT_EQ(Macro(3), std::string(64, 'x'));
  // Macro 3 starts two slots of 65 bytes into the array, and its first byte is the count, here cut
  // from 70 to 64.
  EXPECT_EQ(ConfigData.block[MacroArrayOffset + 2 * 65], 64);
  EXPECT_EQ(Macro(4), "F4");  // the cut keeps macro 4 intact
  SetMacro(3, "");
  EXPECT_EQ(Macro(3), "");

  // Even the marker comes back.
  ConfigData.block[1] = 'X';
  ConfigData.block[KeyMapOffset] = 9;
  ResetConfigBlock();
  std::vector<uint8_t> want = ExpectedImage();
  EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&ConfigData),
                                 reinterpret_cast<const uint8_t*>(&ConfigData) + sizeof ConfigData),
            want);
}

TEST(ConfigSearchRule, RestartsWithTheByteAfterAMismatch) {
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  EXPECT_EQ(FindBlock(bytes("ab\rStartKeyTable"), 0), 2);
  // The differing 'S' is not compared again, so this copy is missed.
  EXPECT_EQ(FindBlock(bytes("\rSStartKeyTable"), 0), -1);
  EXPECT_EQ(FindBlock(bytes("StartKeyTabl"), 0), -1);
}

// The executable as the customizer sees it.
TEST(EditorExecutable, CarriesTheBlockOnceAndTheHeapField) {
  std::vector<uint8_t> exe = ReadAll(RIX24_PATH);
  ASSERT_GT(exe.size(), 2000u) << RIX24_PATH;

  std::vector<uint8_t> marker{'S', 't', 'a', 'r', 't', 'K', 'e', 'y', 'T', 'a', 'b', 'l', 'e'};
  EXPECT_EQ(Occurrences(exe, marker), 1);

  // Occurrences finds every copy, while this search can miss one that follows a partial match, so
  // a count of 1 alone would not show that the customizer finds the block.
  long at = FindBlock(exe, 0);
  ASSERT_GE(at, 0) << "start marker not found by the byte-by-byte search";
  std::vector<uint8_t> want = ExpectedImage();
  ASSERT_LE(static_cast<size_t>(at) + want.size(), exe.size());
  for (size_t i = 0; i < want.size(); ++i)
    ASSERT_EQ(exe[at + i], want[i]) << "block offset " << i;

  std::vector<uint8_t> heap{'R', 'I', 'X', 'H', 'e', 'a', 'p', 'B', 'l', 'o', 'c', 'k', 's'};
  EXPECT_EQ(Occurrences(exe, heap), 1);
  std::vector<uint8_t> field = heap;
  // The word 181, low byte first, directly after the text. As the text itself occurs once, finding
  // the longer sequence once proves that this word belongs to it.
  field.push_back(181);
  field.push_back(0);
  EXPECT_EQ(Occurrences(exe, field), 1);
}

}  // namespace
