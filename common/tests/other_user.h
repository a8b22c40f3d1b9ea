// Another local user in a test: the cases where a user plants a file or a
// symbolic link for another one to write through, in a shared sticky
// directory such as /tmp. A part of the test runs in a child process that
// has taken a user's ids; only root can give them, so the tests that need
// them are skipped otherwise. The users need not exist in the password
// file: the kernel checks numbers, not names.
#pragma once
#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

// The user who runs the program, and the one who plants things for them.
constexpr uid_t VictimUser = 64101;
constexpr uid_t PlantingUser = 64102;

inline bool CanActAsOtherUsers() { return geteuid() == 0; }

// Runs f in a child process as the user uid (group uid, no other groups) and
// returns what f returned (0..254), or 255 when the child could not take the
// ids or ended another way. Check files afterwards in the parent.
template <typename F>
int RunAsUser(uid_t uid, F f) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0) _exit(255);
    _exit(f() & 0xff);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return 255;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

// Gives a path (a link itself, not what it names) to a user.
inline bool GiveTo(const std::string& path, uid_t uid) { return lchown(path.c_str(), uid, uid) == 0; }

// A directory as a shared one: owned by the planting user, writable by
// everybody, sticky (so that each user may replace only their own entries).
// Owned by the planter so that a kernel that protects links in sticky
// directories still follows the planter's links there: the test then sees
// what the program does, not what the kernel stops.
inline bool MakeSharedDir(const std::string& path) {
  return mkdir(path.c_str(), 0755) == 0 && GiveTo(path, PlantingUser) && chmod(path.c_str(), 01777) == 0;
}
