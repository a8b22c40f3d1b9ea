#include "config/param_file.h"

#include "common/dosfile.h"
#include "common/ioresult.h"
#include "common/numbers.h"
#include "common/tabs.h"
#include "config/config_block.h"
#include "config/settings.h"

namespace {
constexpr int ParamLines = 51;  // parameter 52 is the customizer's
constexpr size_t FieldWidth = 3;

// One channel for the file; static because of its 12000-byte buffer.
TextChannel ParamChannel;
}  // namespace

bool ParseParamField(const std::string& line, int16_t& value) {
  return ParseIntegerText(line.substr(0, FieldWidth), value);
}

bool ParseIntegerText(const std::string& f, int16_t& value) {
  int64_t v = 0;
  if (!ParseWhole(f, 0xFFFF, v)) return false;
  // A decimal value must fit a signed word; four hexadecimal digits are the
  // word's bits.
  const bool hex = f.find('$') != std::string::npos;
  if (!hex && (v < -32768 || v > 32767)) return false;
  value = static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
  return true;
}

void TakeParameterLines(const std::vector<std::string>& lines, int maxLineLen, ParamWarning warn) {
  size_t count = lines.size();
  for (int n = 1; n <= MacroCount && static_cast<size_t>(n) <= count; ++n) {
    std::string text = lines[n - 1];
    ExpandTabStops(text, maxLineLen);
    SetMacro(n, text);  // keeps the first 64 characters
  }
  for (int n = 1; n <= ParamLines && static_cast<size_t>(MacroCount + n) <= count; ++n) {
    int16_t v;
    if (ParseParamField(lines[MacroCount + n - 1], v))
      SetParamWord(n, v);
    else if (warn)
      warn(n);
  }
}

void ReadParameterFile(int maxLineLen, ParamWarning warn) {
  TextChannel& ch = ParamChannel;
  AssignText(ch, "RIX.PRM");
  ResetText(ch);
  if (IoResult() == 0) {
    // Only the lines the editor uses are read; a read that fails ends the
    // file there.
    std::vector<std::string> lines;
    std::string line;
    while (lines.size() < static_cast<size_t>(MacroCount + ParamLines) && !EofText(ch)) {
      ReadTextLine(ch, line);
      if (IoResult() != 0) break;
      lines.push_back(line);
    }
    CloseText(ch);
    DiscardIoResult();  // a failure to close changes nothing
    TakeParameterLines(lines, maxLineLen, warn);
  }
  ApplyParameters();
}
