// The printer on this host: one print job per listing. The listing goes to
// what RIX_PRINTER names when it is set and not empty (a value beginning with
// "|" is a command that receives the listing on its standard input; any other
// value is a file the listing is appended to); otherwise to lp, else lpr, when
// one of them is on PATH; otherwise it is appended to the file lpt1.prn in the
// current directory, which must be a regular file of the user's own (never
// reached through a link; created owner-only). A name in RIX_PRINTER is the
// user's choice: a link or a device there is the printer. Every failure is
// left as the pending I/O result.
#pragma once
#include <sys/types.h>

#include <signal.h>

#include <string>

// The device error of a printer that did not take the listing: a print
// command that failed or ended before reading all of it.
constexpr int DosWriteFault = 160;
constexpr const char* DefaultPrintFile = "lpt1.prn";

struct PrintJob {
  int fd = -1;          // where the listing is written
  pid_t child = -1;     // the print command, -1 for a file
  bool failed = false;  // a failure has been left pending already
  bool toDefaultFile = false;  // nothing named a printer: the listing went to lpt1.prn
  struct sigaction oldPipeAction {};  // SIGPIPE as it was before the job
};

// Starts a job; on failure the job writes nothing and the error is pending.
void OpenPrintJob(PrintJob& job);
// Sends bytes as they are.
void PrintJobWrite(PrintJob& job, const std::string& bytes);
// Ends the job: closes the file, or waits for the print command, whose
// failure is a write fault.
void ClosePrintJob(PrintJob& job);
