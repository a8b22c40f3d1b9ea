// Placeholders until the modules land.
#include "config/config_block.h"
#include "config/param_file.h"
#include "config/settings.h"
ConfigImage ConfigData{};
// Maps each code to itself, as the built-in key map in config_block.cpp does for 1 to 388; without
// a range check, codes above 388 pass through instead of giving 0.
uint16_t KeyMapEntry(int k) { return static_cast<uint16_t>(k); }
int16_t ParamWord(int) { return 0; }
void SetParamWord(int, int16_t) {}
std::string Macro(int) { return ""; }
void SetMacro(int, const std::string&) {}
std::string BackupExtension() { return "BCK"; }
std::string ReleaseText() { return "Release 2.4"; }
void ResetConfigBlock() {}
WorkingSettings Settings{};
void ApplyParameters() {}
bool ParseParamField(const std::string&, int16_t&) { return false; }
void ReadParameterFile(int, ParamWarning) {}
