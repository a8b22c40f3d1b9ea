// The parameter file "RIX.PRM": ten macro lines, then parameters 1..51 with the
// value in the first three characters of each line (line 62, parameter 52, is
// read only by the customizer).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Converts a parameter line's first three characters: leading blanks, an
// optional sign, then decimal digits or "$" and hexadecimal digits up to the
// end of the field. False for anything else (a trailing blank included) and
// for an empty field.
bool ParseParamField(const std::string& line, int16_t& value);
// The same conversion of a whole text (the customizer's typed numbers): a
// decimal value outside -32768..32767 is refused too; hexadecimal digits give
// the 16-bit word they spell.
bool ParseIntegerText(const std::string& text, int16_t& value);

// Called for each invalid parameter entry with its number.
using ParamWarning = void (*)(int paramNo);
// Reads "RIX.PRM" from the current directory into the configuration block
// (macros 1..10, parameters 1..51), calling warn for each invalid entry; a
// file that cannot be opened changes nothing. Macro lines have their tabs
// expanded as the file loader does for maxLineLen. Ends with ApplyParameters.
void ReadParameterFile(int maxLineLen, ParamWarning warn);
// The entries of the file's lines in order (line 1 is macro 1) into the
// configuration block; lines from the 62nd on are ignored. No ApplyParameters.
void TakeParameterLines(const std::vector<std::string>& lines, int maxLineLen, ParamWarning warn);
