// One print job: a file opened for appending, or a print command started
// with a pipe on its standard input (its output goes to /dev/null, so that it
// cannot write over the editor's screen).
#include "common/print_job.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "common/child.h"
#include "common/ioresult.h"
#include "common/platform.h"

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
  // Without blocking: a FIFO that nobody reads is a printer that is not
  // ready (ENXIO), not a hang. The writes then block as usual.
  job.fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  // A create fails with ENOENT only when a directory on the way is missing.
  if (job.fd < 0) {
    Fail(job, errno == ENOENT ? 3 : DosErrorFromErrno(errno, true));
    return;
  }
  fcntl(job.fd, F_SETFL, fcntl(job.fd, F_GETFL) & ~O_NONBLOCK);
}

// The listing file that nothing named: lpt1.prn in the current directory,
// where another user may have put a link or a file first (a shared
// directory). Opened without following a link, created owner-only when new,
// and written only when it is a regular file of this user's own with no
// other name (a hard link could be another user's way to a file of ours);
// anything else is refused with 5.
void OpenDefaultFile(PrintJob& job) {
  // Without blocking, so that a planted FIFO cannot hold the editor.
  job.fd = open(DefaultPrintFile, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                0600);
  if (job.fd < 0) {
    // A link (ELOOP) and a FIFO nobody reads (ENXIO) are no regular file.
    Fail(job, errno == ELOOP || errno == ENXIO ? 5 : DosErrorFromErrno(errno, true));
    return;
  }
  struct stat st;
  if (fstat(job.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_nlink != 1) {
    close(job.fd);
    job.fd = -1;
    Fail(job, 5);
    return;
  }
  fcntl(job.fd, F_SETFL, fcntl(job.fd, F_GETFL) & ~O_NONBLOCK);
}

void StartCommand(PrintJob& job, const std::string& program, const std::vector<std::string>& args) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    Fail(job, DosErrorFromErrno(errno, true));
    return;
  }
  const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const int err = StartChild(program, args, pipeFds[0], job.child, quiet);
  if (quiet >= 0) close(quiet);
  close(pipeFds[0]);
  if (err != 0) {
    job.child = -1;
    close(pipeFds[1]);
    Fail(job, err);
    return;
  }
  job.fd = pipeFds[1];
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
      StartCommand(job, "/bin/sh", {"sh", "-c", target.substr(1)});
    } else {
      OpenFile(job, target);
    }
    return;
  }
  for (const char* spooler : {"lp", "lpr"}) {
    std::string program = OnPath(spooler);
    if (!program.empty()) {
      StartCommand(job, program, {spooler});
      return;
    }
  }
  job.toDefaultFile = true;
  OpenDefaultFile(job);
}

void PrintJobWrite(PrintJob& job, const std::string& bytes) {
  if (job.failed || job.fd < 0) return;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t w = write(job.fd, bytes.data() + done, bytes.size() - done);
    // A termination signal ends a write that waits for a slow command.
    if (w < 0 && errno == EINTR && !TerminationSignal) continue;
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
  if (job.child >= 0) {
    int code = -1;
    WaitChild(job.child, &code);
    job.child = -1;
    if (code != 0) Fail(job, DosWriteFault);
  }
  sigaction(SIGPIPE, &job.oldPipeAction, nullptr);
}
