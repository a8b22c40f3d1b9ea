// Starting another program as a process of its own and waiting for it: the
// host's program-execution service. The child has the program's environment
// and the default disposition of every signal.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// The command interpreter: COMSPEC when it is set, otherwise SHELL,
// otherwise /bin/sh. Its "/C" is "-c".
std::string CommandInterpreter();

// Starts the program at the host path with args (args[0] is the name the
// program sees as its own); stdinFd >= 0 becomes its standard input, and
// outputFd >= 0 its standard output and standard error. Nothing
// is searched: the path is used as it is. Returns 0 with pid set, or the DOS
// error number of the failure (2 not found, 3 path not found: a directory
// on the way is missing or no directory, 5 access denied, 8 insufficient
// memory, 11 invalid format).
int StartChild(const std::string& path, const std::vector<std::string>& args, int stdinFd, pid_t& pid,
               int outputFd = -1);

// Waits for the child to end. Meanwhile SIGINT and SIGQUIT are ignored, so
// that Ctrl-C at the terminal reaches the child alone. A termination signal
// (TerminationSignal set) ends the wait early: the child is sent the same
// signal and not waited for; the result is then false. exitCode, when
// given, gets the child's exit code (-1 when it did not exit by itself).
bool WaitChild(pid_t pid, int* exitCode = nullptr);

// Starts the program and waits for it: 0 when it ran (its own exit code is
// not asked for), otherwise StartChild's error number. A termination signal
// meanwhile is passed on to the child, which is then given a moment to end,
// hung up on and at last killed; either way the terminal's foreground goes
// back to the group that had it before (an interactive shell takes it). Goes through the
// runner in place (SetChildRunner), so that tests can stand in for children.
int RunChild(const std::string& path, const std::vector<std::string>& args);
using ChildRunner = int (*)(const std::string& path, const std::vector<std::string>& args);
// nullptr puts the real runner back.
void SetChildRunner(ChildRunner runner);
