#include "common/child.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/host_file.h"
#include "common/ioresult.h"
#include "common/platform.h"

extern char** environ;

namespace {
// How long a child told to end gets for each step of its end.
constexpr int EndGraceMs = 500, EndStepMs = 10;

// Waits up to ms for the child to end; true when it has (or is no child).
bool WaitAtMost(pid_t pid, int ms) {
  for (int waited = 0;; waited += EndStepMs) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) return true;
    if (waited >= ms) return false;
    const struct timespec step {0, EndStepMs * 1000000L};
    nanosleep(&step, nullptr);
  }
}

// A child that the editor's own end has been passed on to (WaitChild) gets a
// moment to go. One that stays (an interactive shell ignores SIGTERM) is
// hung up on, as by a terminal that went away, and at last killed: it must
// not keep the terminal once the editor is gone.
void EndChild(pid_t pid) {
  for (int sig : {0, SIGHUP, SIGKILL}) {
    if (sig != 0) kill(pid, sig);
    if (WaitAtMost(pid, EndGraceMs)) return;
  }
}

// A descriptor that becomes readable when the child ends; -1 where the
// kernel has none.
int OpenChildDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// The terminal's foreground process group; -1 without a terminal.
pid_t TerminalForeground() { return isatty(STDIN_FILENO) ? tcgetpgrp(STDIN_FILENO) : -1; }

// Gives the terminal's foreground back to the group that had it before the
// child ran. An interactive shell takes it for its own group, and one ended
// by a signal may leave it there: the editor, in the background then, would
// be stopped (SIGTTOU) at its next change of the terminal's modes, holding
// the unsaved work. SIGTTOU is held off while the foreground is set, as a
// process of a background group must.
void GiveForegroundBack(pid_t group) {
  if (group < 0 || tcgetpgrp(STDIN_FILENO) == group) return;
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  tcsetpgrp(STDIN_FILENO, group);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

int RealRun(const std::string& path, const std::vector<std::string>& args) {
  const pid_t foreground = TerminalForeground();
  pid_t pid = 0;
  int code = StartChild(path, args, -1, pid);
  if (code == 0 && !WaitChild(pid)) EndChild(pid);
  GiveForegroundBack(foreground);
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
  // With a descriptor for the child, the termination signals are held off
  // but inside the wait itself (ppoll), so that one cannot come between the
  // look at the flag and the wait and leave the editor waiting on a child
  // that never ends (an interactive shell). Without one (an old kernel)
  // waitpid blocks and is cut short by the signal, as it nearly always is.
  const int pidfd = OpenChildDescriptor(pid);
  sigset_t unheld;
  sigprocmask(SIG_SETMASK, nullptr, &unheld);
  if (pidfd >= 0) {
    sigset_t held = unheld;
    sigaddset(&held, SIGTERM);
    sigaddset(&held, SIGHUP);
    sigprocmask(SIG_SETMASK, &held, nullptr);
  }
  bool ended = false;
  for (;;) {
    if (TerminationSignal) {
      kill(pid, TerminationSignal);
      break;
    }
    int status = 0;
    pid_t r = waitpid(pid, &status, pidfd >= 0 ? WNOHANG : 0);
    if (r == pid || (r < 0 && errno != EINTR)) {
      ended = true;
      if (exitCode) *exitCode = r == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (pidfd >= 0) {
      struct pollfd ready {pidfd, POLLIN, 0};
      ppoll(&ready, 1, nullptr, &unheld);  // the signals come in here only
    }
  }
  if (pidfd >= 0) {
    close(pidfd);
    sigprocmask(SIG_SETMASK, &unheld, nullptr);
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  return ended;
}

int RunChild(const std::string& path, const std::vector<std::string>& args) { return runner(path, args); }

void SetChildRunner(ChildRunner r) { runner = r ? r : RealRun; }
