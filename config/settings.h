// Working values of the parameters: copied once from the configuration block
// by ApplyParameters at start-up; every other part reads only these.
#pragma once
#include <cstdint>

struct WorkingSettings {
  int DirColumns;        // 1  DIRECTORY_COLUMNS
  int DirRows;           // 2  DIRECTORY_ROWS
  bool ExplodeFrames;    // 3  EXPLODE_FRAMES
  int MessageDelay;      // 4  GLOBAL_DELAY_TIME x 2, milliseconds
  int PrinterLines;      // 5  PRINTER_LINES_PER_PAGE
  int TabSpacing;        // 6  TAB_SPACING
  uint8_t Wildcard;      // 7  SEARCH_WILDCARD
  int CalcX, CalcY;      // 8, 9  CALCULATOR_LOCATION
  int AsciiX, AsciiY;    // 10, 11  ASCII_TABLE_LOCATION
  bool Compression;      // 12 FILE_COMPRESSION
  bool UseOverflow;      // 14 OVERFLOW_FILES (start-up may clear it)
  bool FileLineNumbers;  // 14 and 15 FILE_POSITIONING (Ctrl-T toggles it)
  int WorkSpace;         // 16 WORK_SP
  int OverflowRecs;      // 17 OVERFLOW_RECS
  bool SwapFile;         // 18 SWAP_FILE
  bool DosShell;         // 19 DOS_SHELL
  uint8_t TextColor;     // 23
  uint8_t BlockColor;    // 24
  uint8_t ControlColor;  // 25 CONTROL_LINE_COLOR
  uint8_t ByteEditColor; // 26
  uint8_t HelpHi, HelpLo, HelpBorder;     // 33..35
  uint8_t TitleHi, TitleLo, TitleBorder;  // 36..38
  uint8_t AsciiHi, AsciiLo, AsciiBorder;  // 39..41
  uint8_t AlarmHi, AlarmLo, AlarmBorder;  // 42..44
  uint8_t CalcHi, CalcLo, CalcBorder;     // 45..47
  uint8_t DirHi, DirLo, DirBorder;        // 48..50
};
extern WorkingSettings Settings;

// Copies the parameter words into Settings in their working forms.
void ApplyParameters();
