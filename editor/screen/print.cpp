// Printing: the page-length question, the listing's heading, page lines and
// form feeds, each line ended by CR LF, and the check after every line that
// stops the print at the first failure.
#include "editor/screen/print.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/ioresult.h"
#include "common/print_job.h"
#include "common/video.h"
#include "common/numbers.h"
#include "common/utf8.h"
#include "common/work_meter.h"
#include "config/settings.h"
#include "editor/screen/input_line.h"
#include "editor/screen/screen.h"

namespace {

// Where a long listing shows how far it has got, after "Printing...".
constexpr int PrintPercentCol = 58;

constexpr int MostLinesPerPage = 32767;

// A whole decimal number from 0 to 32767, digits only.
bool PageLength(const std::string& text, int& count) {
  int64_t v = 0;
  if (text.size() > 5 || !ParseDigits(text, MostLinesPerPage, v)) return false;
  count = static_cast<int>(v);
  return true;
}

// Asked again until the answer is a valid count; Esc gives no way out, 0 does.
int AskPageLength() {
  const std::string standard = std::to_string(Settings.PrinterLines);
  const std::string prompt = "Lines per page (CR=" + standard + "):";
  for (;;) {
    // Esc and F10 give their one-character texts, which are no count.
    const std::string answer = InputLine(prompt, "", 1, MessageRow, 6, Settings.ControlColor).AsText();
    // Enter alone stands for the parameter, which must be a valid count too.
    int count = 0;
    if (PageLength(answer.empty() ? standard : answer, count)) return count;
    ShowMessage(Settings.AlarmHi, "Invalid count - retry or 0 to exit.", MessageEnd::StandingText, MessageSound::Beep);
  }
}

// True when the last write failed; the failure has then been reported.
bool PrinterFailed() {
  const int error = IoResult();
  if (error == 0) return false;
  Alert("Error " + std::to_string(error) + " writing to print - terminating!");
  ShowStandingText();
  return true;
}

// Writes one line with its CR LF; false when the print must stop.
bool PrintLine(PrintJob& job, const std::string& text) {
  PrintJobWrite(job, text + "\r\n");
  return !PrinterFailed();
}

// A line as the printer gets it: a UTF-8 text's characters in UTF-8.
std::string PrintedText(const LineRec* l, const CharTable* chars) {
  if (!chars) return LineText(l);
  std::string out;
  for (int i = 0; i < l->len; ++i) {
    const uint8_t b = l->text[i];
    if (b < 128)
      out += static_cast<char>(b);
    else
      AppendUtf8(out, TableCodePoint(*chars, b));
  }
  return out;
}

bool PrintListing(PrintJob& job, const std::string& fileName, const LineRec* first, const LineRec* last, int perPage,
                  const CharTable* chars) {
  const std::string heading = " List of file:  " + fileName;
  // Centred by its characters: a UTF-8 name takes a column a character.
  const int pad = std::max(1, (80 - static_cast<int>(Utf8Cells(heading))) / 2);
  if (!PrintLine(job, "") || !PrintLine(job, std::string(static_cast<size_t>(pad), ' ') + heading) ||
      !PrintLine(job, ""))
    return false;

  const LineRec* line = first;
  bool lastDone = false;
  // A long listing shows how many of its lines went out, after "Printing...".
  uint64_t total = 0, printed = 0;
  for (const LineRec* l = first; l; l = l->next) {
    ++total;
    if (l == last) break;
  }
  WorkGuard meter(total, PrintPercentCol, MessageRow, Settings.ControlColor);
  for (int page = 1; !lastDone; ++page) {
    if (page > 1) {
      if (!PrintLine(job, "") || !PrintLine(job, std::string(34, ' ') + "Page " + RightField(page, 3)) ||
          !PrintLine(job, ""))
        return false;
    }
    for (int i = 0; i < perPage && !lastDone; ++i) {
      if (!PrintLine(job, PrintedText(line, chars))) return false;
      WorkAt(++printed);
      // The chain's end stops the print too, should last not be on it.
      if (line == last || !line->next)
        lastDone = true;
      else
        line = line->next;
    }
    if (!PrintLine(job, "\f")) return false;
  }
  return true;
}

}  // namespace

void PrintLines(const std::string& fileName, const LineRec* first, const LineRec* last, const CharTable* chars) {
  const int x = WhereX(), y = WhereY();
  const int perPage = AskPageLength();
  WriteField(1, MessageRow, 1, Settings.ControlColor, "Printing...");
  GotoXY(x, y);
  bool toDefaultFile = false;
  if (perPage > 0 && first) {
    DiscardIoResult();  // only this job's failures count from here on
    PrintJob job;
    OpenPrintJob(job);
    const bool printed = PrintListing(job, fileName, first, last, perPage, chars);
    ClosePrintJob(job);
    if (!printed) {
      DiscardIoResult();  // reported already; the end of the job adds nothing
      return;
    }
    if (PrinterFailed()) return;  // the print command failed at its end
    toDefaultFile = job.toDefaultFile;
  }
  ShowStandingText();
  Beep(2000);
  // No printer was named: say where the listing is.
  if (toDefaultFile)
    ShowMessage(Settings.ControlColor, std::string("Printed to the file ") + DefaultPrintFile, MessageEnd::StandingText,
                MessageSound::Silent);
}
