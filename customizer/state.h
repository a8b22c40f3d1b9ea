// The customizer's state: the executable being customized, its backup, the
// working copy of the 52 parameter words and the macros read from the
// parameter file.
#pragma once
#include <cstdint>
#include <string>

#include "config/config_block.h"

// Where the search for the configuration block starts in the editor's
// executable. Every build of the editor (release, debug, sanitizers, g++ and
// clang) starts with its ELF header, program headers, symbol tables and code,
// and its initialised data, where the block lies, comes after all the code:
// well past the first 32 KB. Searching from here skips the headers and the
// start of the code without depending on the size of any one build.
constexpr uint32_t SkipThisMuchDefault = 32768;

struct CustomizerState {
  std::string ExeName;                  // FNAME1: the executable being customized (as the user named it)
  std::string BackupName;               // FNAME2: the backup copy; empty until a backup is made
  int16_t ParamWords[ParamCount] = {};  // KEYTAB: the working copy, parameter 1 first
  std::string Macros[MacroCount];       // MACRO_ARRAY: from the parameter file only; never written
  uint32_t SkipThisMuch = SkipThisMuchDefault;  // SKIP_THIS_MUCH
};
extern CustomizerState Cust;

// Parameter n (1..52) of the working copy.
inline int16_t& Param(int n) { return Cust.ParamWords[n - 1]; }

// Everything back to the start of a run: no file, no window open, the
// console on the whole screen.
void ResetCustomizer();
