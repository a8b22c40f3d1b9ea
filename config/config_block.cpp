#include "config/config_block.h"

#include <cstring>

namespace {

// Built-in parameter words, parameter 1 first.
constexpr int16_t BuiltInParams[ParamCount] = {
    3,   6,   1,   999, 55,  5,   63,  32,  10,  58,  2,   1,  0,    // 1..13
    1,   1,   50,  50,  1,   1,   0,   0,   0,   31,  49,  48, 112,  // 14..26
    0,   0,   0,   0,   0,   0,   81,  80,  95,  14,  11,  31,       // 27..38
    57,  59,  49,  78,  79,  78,  113, 112, 112, 11,  6,   49,       // 39..50
    0,   VersionNo};                                                 // 51, 52

constexpr void PutWord(ConfigImage& img, int offset, int16_t value) {
  uint16_t u = static_cast<uint16_t>(value);
  img.block[offset] = static_cast<uint8_t>(u & 0xFF);
  img.block[offset + 1] = static_cast<uint8_t>(u >> 8);
}

// The built-in bytes. The start marker's characters are XORed with
// markerMask: the customizer finds the block by that text, so the program may
// carry it in plain form only once, in ConfigData itself; the copy kept for
// ResetConfigBlock is masked. The text is written as single characters so no
// string literal of it ends up in the program.
constexpr ConfigImage BuildConfigImage(uint8_t markerMask) {
  ConfigImage img{};
  constexpr char start[13] = {'S', 't', 'a', 'r', 't', 'K', 'e', 'y', 'T', 'a', 'b', 'l', 'e'};
  constexpr char end[11] = {'E', 'n', 'd', 'K', 'e', 'y', 'T', 'a', 'b', 'l', 'e'};
  img.block[KeyTabPtrsOffset] = 13;
  for (int i = 0; i < 13; ++i)
    img.block[KeyTabPtrsOffset + 1 + i] = static_cast<uint8_t>(start[i] ^ markerMask);
  for (int k = 1; k <= KeyMapWords; ++k) PutWord(img, KeyMapOffset + 2 * (k - 1), static_cast<int16_t>(k));
  for (int n = 1; n <= ParamCount; ++n) PutWord(img, KeyTabOffset + 2 * (n - 1), BuiltInParams[n - 1]);
  for (int m = 1; m <= MacroCount; ++m) {
    int at = MacroArrayOffset + (m - 1) * MacroBytes;
    img.block[at + 1] = 'F';
    if (m < 10) {
      img.block[at] = 2;
      img.block[at + 2] = static_cast<uint8_t>('0' + m);
    } else {
      img.block[at] = 3;
      img.block[at + 2] = '1';
      img.block[at + 3] = '0';
    }
  }
  img.block[KeyTabPtrEOffset] = 11;
  for (int i = 0; i < 11; ++i) img.block[KeyTabPtrEOffset + 1 + i] = static_cast<uint8_t>(end[i]);
  const char bck[3] = {'B', 'C', 'K'};
  img.backupExt[0] = 3;
  for (int i = 0; i < 3; ++i) img.backupExt[1 + i] = static_cast<uint8_t>(bck[i]);
  const char rel[11] = {'R', 'e', 'l', 'e', 'a', 's', 'e', ' ', '2', '.', '4'};
  img.release[0] = 11;
  for (int i = 0; i < 11; ++i) img.release[1 + i] = static_cast<uint8_t>(rel[i]);
  return img;
}

constexpr uint8_t MarkerMask = 0xA5;
// The masked copy of the built-in bytes.
constexpr ConfigImage BuiltInMasked = BuildConfigImage(MarkerMask);
// Read at run time so the unmasking cannot be folded into a plain copy.
volatile uint8_t UnmaskKey = MarkerMask;

int WordAt(int offset) { return ConfigData.block[offset] | (ConfigData.block[offset + 1] << 8); }

std::string CountedAt(const uint8_t* s, int max) {
  int len = s[0] > max ? max : s[0];
  return std::string(reinterpret_cast<const char*>(s + 1), static_cast<size_t>(len));
}

}  // namespace

// Initialised data, not const: the editor reads its settings from these
// bytes, and a patched executable patches them.
constinit ConfigImage ConfigData = BuildConfigImage(0);

uint16_t KeyMapEntry(int k) {
  if (k < 1 || k > KeyMapWords) return 0;
  return static_cast<uint16_t>(WordAt(KeyMapOffset + 2 * (k - 1)));
}

int16_t ParamWord(int n) {
  if (n < 1 || n > ParamCount) return 0;
  return static_cast<int16_t>(static_cast<uint16_t>(WordAt(KeyTabOffset + 2 * (n - 1))));
}

void SetParamWord(int n, int16_t value) {
  if (n < 1 || n > ParamCount) return;
  uint16_t u = static_cast<uint16_t>(value);
  ConfigData.block[KeyTabOffset + 2 * (n - 1)] = static_cast<uint8_t>(u & 0xFF);
  ConfigData.block[KeyTabOffset + 2 * (n - 1) + 1] = static_cast<uint8_t>(u >> 8);
}

std::string Macro(int n) {
  if (n < 1 || n > MacroCount) return "";
  return CountedAt(&ConfigData.block[MacroArrayOffset + (n - 1) * MacroBytes], MacroBytes - 1);
}

void SetMacro(int n, const std::string& text) {
  if (n < 1 || n > MacroCount) return;
  uint8_t* s = &ConfigData.block[MacroArrayOffset + (n - 1) * MacroBytes];
  size_t len = text.size() > MacroBytes - 1 ? MacroBytes - 1 : text.size();
  s[0] = static_cast<uint8_t>(len);
  std::memcpy(s + 1, text.data(), len);
}

std::string BackupExtension() { return CountedAt(ConfigData.backupExt, sizeof ConfigData.backupExt - 1); }

std::string ReleaseText() { return CountedAt(ConfigData.release, sizeof ConfigData.release - 1); }

void ResetConfigBlock() {
  std::memcpy(&ConfigData, &BuiltInMasked, sizeof ConfigData);
  uint8_t key = UnmaskKey;
  for (int i = 0; i < 13; ++i) ConfigData.block[KeyTabPtrsOffset + 1 + i] ^= key;
}
