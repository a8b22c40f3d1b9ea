// The customizer's course: the executable to work on, the optional backup,
// the configuration block's parameter words into the working copy, the
// optional parameter file, the main menu, and "Save changes".
#pragma once
#include <string>
#include <vector>

// The whole run; args are the command-line arguments in DOS form. Ends the
// program (exit code 0) in every case.
[[noreturn]] void RunCustomizer(const std::vector<std::string>& args);

void FILE_TO_BE_CUSTOMIZED(const std::vector<std::string>& args);
void COPYFILE(const std::string& inputFile, const std::string& outputFile);
void LOAD_TABLE();
void LOAD_CUST_PARAMETERS();
// Expands the tabs of a parameter-file line: while it holds a tab and is at
// most 246 characters long, the first tab, at position p, becomes
// 9 - (p mod 8) blanks, at most 8.
std::string REMOVE_TABS(std::string line);
void SAVE_OPTIONS();
// A yes/no answer: one key read as KEYIN reads it, echoed, and the line ended.
char ReadAnswerKey();
