// The tool's standard output and standard error: every write to standard output is
// checked, and so is the final close, so that a failed write is never a success.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Appends to standard output; after the first failure nothing more is written.
void WriteOut(const char* Data, size_t Size);
void WriteOut(const std::string& Text);
// True once a write to standard output has failed.
bool OutputFailed();
// True once anything has been given to standard output.
bool OutputGiven();
// What is written to standard output from HoldOutput on is held until ReleaseOutput
// writes it, or DropOutput drops it: a result that a later step may undo.
void HoldOutput();
void ReleaseOutput();
void DropOutput();
// Flushes standard output; false with the reason when any write so far failed.
bool FlushOutput(std::string* Reason);
// Flushes and closes standard output; false with the reason when any write or the
// close failed.
bool CloseOutput(std::string* Reason);

bool StandardOutputIsTerminal();

// One line "devpath: MESSAGE" on standard error, its control characters escaped.
void Complain(const std::string& Message);
// Every message Complain gave that is no note or warning, in order: what a --json run
// that failed before it gave its object reports in the error object.
const std::vector<std::string>& Complaints();
