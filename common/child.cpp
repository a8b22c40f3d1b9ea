#include "common/child.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/host_file.h"
#include "common/ioresult.h"
#include "common/platform.h"

extern char** environ;

namespace {
int RealRun(const std::string& path, const std::vector<std::string>& args) {
  pid_t pid = 0;
  int code = StartChild(path, args, -1, pid);
  if (code == 0) WaitChild(pid);
  return code;
}
ChildRunner runner = RealRun;

}  // namespace

std::string CommandInterpreter() {
  for (const char* name : {"COMSPEC", "SHELL"}) {
    const char* v = getenv(name);
    if (v && *v) return v;
  }
  return "/bin/sh";
}

int StartChild(const std::string& path, const std::vector<std::string>& args, int stdinFd, pid_t& pid,
               int outputFd) {
  if (path.empty()) return 2;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  if (argv.empty()) argv.push_back(const_cast<char*>(path.c_str()));
  argv.push_back(nullptr);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Every signal the editor catches or ignores has its default in the child.
  sigset_t defaults, none;
  sigfillset(&defaults);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdinFd >= 0 && stdinFd != STDIN_FILENO) posix_spawn_file_actions_adddup2(&actions, stdinFd, STDIN_FILENO);
  if (outputFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDERR_FILENO);
  }

  int err = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (err == 0) return 0;
  // A program in a directory that is not there is "path not found" (3).
  return HostPathError(path, err, false);
}

bool WaitChild(pid_t pid, int* exitCode) {
  struct sigaction ignore {}, oldInt {}, oldQuit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  bool ended = false;
  for (;;) {
    if (TerminationSignal) {
      kill(pid, TerminationSignal);
      break;
    }
    int status = 0;
    pid_t r = waitpid(pid, &status, 0);
    if (r == pid || (r < 0 && errno != EINTR)) {
      ended = true;
      if (exitCode) *exitCode = r == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  return ended;
}

int RunChild(const std::string& path, const std::vector<std::string>& args) { return runner(path, args); }

void SetChildRunner(ChildRunner r) { runner = r ? r : RealRun; }
