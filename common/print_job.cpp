// One print job: a file opened for appending, or a print command started
// with a pipe on its standard input (its output goes to /dev/null, so that it
// cannot write over the editor's screen).
#include "common/print_job.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/ioresult.h"

extern char** environ;

namespace {

void Fail(PrintJob& job, int dosError) {
  if (!job.failed) SetIoError(dosError);
  job.failed = true;
}

// The program's path when name is an executable file in a directory of PATH.
std::string OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return "";
  std::string dirs = path;
  size_t start = 0;
  for (;;) {
    size_t end = dirs.find(':', start);
    std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
    if (end == std::string::npos) return "";
    start = end + 1;
  }
}

void OpenFile(PrintJob& job, const std::string& path) {
  job.fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  // A create fails with ENOENT only when a directory on the way is missing.
  if (job.fd < 0) Fail(job, errno == ENOENT ? 3 : DosErrorFromErrno(errno, true));
}

void StartCommand(PrintJob& job, const char* program, char* const argv[]) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    Fail(job, DosErrorFromErrno(errno, true));
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int s : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP}) sigaddset(&defaults, s);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  const int err = posix_spawn(&job.child, program, &actions, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[0]);
  if (err != 0) {
    job.child = -1;
    close(pipeFds[1]);
    Fail(job, DosErrorFromErrno(err, true));
    return;
  }
  job.fd = pipeFds[1];
}

// The command's status once it has ended; false when it did not succeed.
bool Reap(PrintJob& job) {
  int status = 0;
  pid_t r;
  do {
    r = waitpid(job.child, &status, 0);
  } while (r < 0 && errno == EINTR);
  job.child = -1;
  return r >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

void OpenPrintJob(PrintJob& job) {
  job = PrintJob{};
  // A command that ends early must be a failure of the job, not the end of
  // the editor.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &job.oldPipeAction);

  const char* named = std::getenv("RIX_PRINTER");
  if (named && *named) {
    std::string target = named;
    if (target[0] == '|') {
      std::string command = target.substr(1);
      char sh[] = "/bin/sh", c[] = "-c";
      char* argv[] = {sh, c, command.data(), nullptr};
      StartCommand(job, "/bin/sh", argv);
    } else {
      OpenFile(job, target);
    }
    return;
  }
  for (const char* spooler : {"lp", "lpr"}) {
    std::string program = OnPath(spooler);
    if (!program.empty()) {
      char* argv[] = {program.data(), nullptr};
      StartCommand(job, program.c_str(), argv);
      return;
    }
  }
  job.toDefaultFile = true;
  OpenFile(job, DefaultPrintFile);
}

void PrintJobWrite(PrintJob& job, const std::string& bytes) {
  if (job.failed || job.fd < 0) return;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t w = write(job.fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // A command that stopped reading did not take the listing.
      Fail(job, job.child >= 0 && errno == EPIPE ? DosWriteFault : DosErrorFromErrno(errno, true));
      return;
    }
    done += static_cast<size_t>(w);
  }
}

void ClosePrintJob(PrintJob& job) {
  if (job.fd >= 0 && close(job.fd) != 0 && job.child < 0) Fail(job, DosErrorFromErrno(errno, true));
  job.fd = -1;
  if (job.child >= 0 && !Reap(job)) Fail(job, DosWriteFault);
  sigaction(SIGPIPE, &job.oldPipeAction, nullptr);
}
