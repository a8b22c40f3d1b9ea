// F10: an operating-system command, a program or the command shell run from
// the editor, the command macros of F1..F10 edited at its prompt, and the
// result reported afterwards.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Result codes of a command besides 0 (it ran) and the error numbers of
// starting a program.
constexpr uint16_t SwapFailure = 1, NoSwapSpace = 12;

// What the shell starts: the host path of the program and its arguments
// (args[0] is the name it sees as its own). error is the DOS error number
// found while naming it (3 for a name on another drive), else 0.
struct ProgramCall {
  std::string path;
  std::vector<std::string> args;
  int error = 0;
};

// Prepares the swap space when swapping is on, asks for the command and runs
// it; reports a failure with its code or waits for a key after a success.
void DosCommand();
// "Cmd:(F10) " and the macro keys; runs the command and sets CommandResult.
// False when the user cancelled with Esc.
bool CommandPrompt();
// Clears the screen and starts what the command names: the interpreter for
// an empty command (the shell) or one starting with "%" (the rest is its
// command), otherwise the named program with the rest as its arguments.
uint16_t RunCommand(const std::string& command);
// Starts the program, swapping the editor out when swapping is on.
uint16_t RunProgram(const ProgramCall& call);
// The call for a DOS program name and its command tail: the name found by the
// DOS name rules (".EXE" also finds the host program without it), the tail
// split at blanks into arguments.
ProgramCall ProgramFor(const std::string& name, const std::string& tail);
// The text of a command's result code for the alert.
std::string CommandErrorText(int code);
