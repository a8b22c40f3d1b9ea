// The configuration block: the editor's settings as 1556 bytes of its own
// initialised data (key map, 52 parameter words, ten macros, framed by the
// markers), followed by the backup extension and the release text. The
// customizer finds the block in the editor's executable by its start marker
// and rewrites the parameter words in place.
#pragma once
#include <cstdint>
#include <string>

constexpr int ConfigBlockSize = 1556;
constexpr int KeyMapWords = 388;
constexpr int ParamCount = 52;    // KEYTABLENGTH
constexpr int MacroCount = 10;
constexpr int MacroBytes = 65;    // length byte + 64 characters
constexpr int VersionNo = 24;     // VERSION_NO, the value of parameter 52

// Offsets inside the block.
constexpr int KeyTabPtrsOffset = 0;     // length 13, "StartKeyTable"
constexpr int KeyMapOffset = 14;        // 388 words
constexpr int KeyTabOffset = 790;       // 52 words, parameter 1 first
constexpr int MacroArrayOffset = 894;   // 10 x 65 bytes
constexpr int KeyTabPtrEOffset = 1544;  // length 11, "EndKeyTable"

// The block and what follows it in the editor's data.
struct ConfigImage {
  uint8_t block[ConfigBlockSize];
  uint8_t backupExt[4];  // counted string "BCK"
  uint8_t release[12];   // counted string "Release 2.4"
};
// The editor's settings: this very data, as the executable carries it.
extern ConfigImage ConfigData;

// Command code for KeyCode k (1..388).
uint16_t KeyMapEntry(int k);
// Parameter n (1..52) as a signed word, and writing it.
int16_t ParamWord(int n);
void SetParamWord(int n, int16_t value);
// Macro n (1..10) and writing it (cut to 64 characters).
std::string Macro(int n);
void SetMacro(int n, const std::string& text);
std::string BackupExtension();
std::string ReleaseText();
// Puts the built-in values back (for tests and the customizer).
void ResetConfigBlock();
