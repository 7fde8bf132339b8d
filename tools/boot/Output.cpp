// Checked standard output, and messages on standard error.
#include "tools/boot/Output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/reader/ToolText.h"

namespace {

// The errno of the first failure, 0 while there is none. It is never cleared or overwritten, so
// the reason given at the end is that of the first thing that went wrong.
int FirstError = 0;
bool Given = false;
bool Holding = false;
std::string Held;
std::vector<std::string> Errors;

}  // namespace

void WriteOut(const char* Data, size_t Size) {
  if (FirstError != 0 || Size == 0) {
    return;
  }
  if (Holding) {
    Held.append(Data, Size);
    return;
  }
  // Set before the write, so that output which failed halfway still counts as given. Held text
  // does not count until it is released.
  Given = true;
  if (std::fwrite(Data, 1, Size, stdout) != Size) {
    // The fallback to EIO keeps FirstError nonzero, since 0 would read as success.
    FirstError = errno != 0 ? errno : EIO;
  }
}

void WriteOut(const std::string& Text) { WriteOut(Text.data(), Text.size()); }

bool OutputFailed() { return FirstError != 0; }

bool OutputGiven() { return Given; }

void HoldOutput() { Holding = true; }

void ReleaseOutput() {
  // Cleared before WriteOut is called, which would otherwise append the text to Held again. The
  // swap leaves Held empty for a later HoldOutput.
  Holding = false;
  std::string Out;
  Out.swap(Held);
  WriteOut(Out);
}

void DropOutput() {
  Holding = false;
  // Swapping with a temporary also frees the buffer, which clear() need not do.
  std::string().swap(Held);
}

bool FlushOutput(std::string* Reason) {
  errno = 0;
  if (std::fflush(stdout) != 0 && FirstError == 0) {
    FirstError = errno != 0 ? errno : EIO;
  }
  if (FirstError != 0) {
    *Reason = std::strerror(FirstError);
    return false;
  }
  return true;
}

bool CloseOutput(std::string* Reason) {
  errno = 0;
  if (std::fflush(stdout) != 0 && FirstError == 0) {
    FirstError = errno != 0 ? errno : EIO;
  }
  // The stream's error flag also shows failures that fflush no longer reports. Their errno is gone
  // by now, hence EIO.
  if (std::ferror(stdout) && FirstError == 0) {
    FirstError = EIO;
  }
  // Zeroed again so that a failing fclose is reported with its own reason, not one left by the
  // flush.
  errno = 0;
  if (std::fclose(stdout) != 0 && FirstError == 0) {
    FirstError = errno != 0 ? errno : EIO;
  }
  if (FirstError != 0) {
    *Reason = std::strerror(FirstError);
    return false;
  }
  return true;
}

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

void Complain(const std::string& Message) {
  std::string Line = "devpath: " + EscapeForTerminal(Message) + "\n";
  // Standard error is unbuffered; a message that cannot be shown has nowhere else to go.
  (void)!std::fwrite(Line.data(), 1, Line.size(), stderr);
  // The first few: a run of many lines in error keeps no more than that.
  if (Errors.size() < 32 && Message.compare(0, 6, "note: ") != 0 && Message.compare(0, 9, "warning: ") != 0) {
    // Kept as it was given, without the prefix and the escaping, which are for the terminal only.
    Errors.push_back(Message);
  }
}

const std::vector<std::string>& Complaints() { return Errors; }
