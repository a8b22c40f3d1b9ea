/*
 * Turns the raw 16-bit parameter words of the configuration block into the typed values in
 * Settings: flags, integers and attribute bytes. The copy runs one way and only when
 * ApplyParameters is called, so a parameter word changed later has no effect on Settings until the
 * next call.
 */
#include "config/settings.h"

#include "config/config_block.h"

WorkingSettings Settings{};

namespace {
// The whole word must equal 1; 2, -1 and 257 all count as off.
bool Flag(int n) { return ParamWord(n) == 1; }
// Drops the high byte: 0x0147 gives 0x47 and -1 gives 0xFF.
uint8_t LowByte(int n) { return static_cast<uint8_t>(static_cast<uint16_t>(ParamWord(n)) & 0xFF); }
}  // namespace

void ApplyParameters() {
  WorkingSettings& s = Settings;
  s.DirColumns = ParamWord(1);
  s.DirRows = ParamWord(2);
  s.ExplodeFrames = Flag(3);
  // The product is an int, so 32760 becomes 65520 and does not wrap at 16 bits.
  s.MessageDelay = ParamWord(4) * 2;
  s.PrinterLines = ParamWord(5);
  s.TabSpacing = ParamWord(6);
  s.Wildcard = LowByte(7);
  s.CalcX = ParamWord(8);
  s.CalcY = ParamWord(9);
  s.AsciiX = ParamWord(10);
  s.AsciiY = ParamWord(11);
  s.Compression = Flag(12);
  s.UseOverflow = Flag(14);
  // The file-relative line numbers only mean something with overflow files.
  s.FileLineNumbers = s.UseOverflow && Flag(15);
  s.WorkSpace = ParamWord(16);
  s.OverflowRecs = ParamWord(17);
  s.SwapFile = Flag(18);
  s.DosShell = Flag(19);
  s.TextColor = LowByte(23);
  s.BlockColor = LowByte(24);
  s.ControlColor = LowByte(25);
  s.ByteEditColor = LowByte(26);
  s.HelpHi = LowByte(33);
  s.HelpLo = LowByte(34);
  s.HelpBorder = LowByte(35);
  s.TitleHi = LowByte(36);
  s.TitleLo = LowByte(37);
  s.TitleBorder = LowByte(38);
  s.AsciiHi = LowByte(39);
  s.AsciiLo = LowByte(40);
  s.AsciiBorder = LowByte(41);
  s.AlarmHi = LowByte(42);
  s.AlarmLo = LowByte(43);
  s.AlarmBorder = LowByte(44);
  s.CalcHi = LowByte(45);
  s.CalcLo = LowByte(46);
  s.CalcBorder = LowByte(47);
  s.DirHi = LowByte(48);
  s.DirLo = LowByte(49);
  s.DirBorder = LowByte(50);
}
