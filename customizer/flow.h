// The customizer's course: the executable to work on, the optional backup,
// the configuration block's parameter words into the working copy, the
// optional parameter file, the main menu, and "Save changes".
#pragma once
#include <string>
#include <vector>

// The whole run; args are the command-line arguments in DOS form. Ends the
// program (exit code 0) in every case.
[[noreturn]] void RunCustomizer(const std::vector<std::string>& args);

// The program to customize and its optional backup (FILE_TO_BE_CUSTOMIZED).
void FileToBeCustomized(const std::vector<std::string>& args);
// The backup copy of the program; ends the run when it cannot be made (COPYFILE).
void CopyFile(const std::string& inputFile, const std::string& outputFile);
// The block's parameter words into the working copy (LOAD_TABLE).
void LoadTable();
// The parameter file into the working copy, when asked to (LOAD_CUST_PARAMETERS).
void LoadCustParameters();
// Expands the tabs of a parameter-file line: while it holds a tab and is at
// most 246 characters long, the first tab, at position p, becomes
// 9 - (p mod 8) blanks, at most 8 (REMOVE_TABS).
std::string RemoveTabs(std::string line);
// "Save changes": the working copy into the program (SAVE_OPTIONS).
void SaveOptions();
// A yes/no answer: one key read as KeyIn reads it, echoed, and the line ended.
char ReadAnswerKey();
