// Runs the built devpath binary with arguments and standard input, and collects what
// it wrote and its exit status.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ToolResult {
  int Exit = -1;  // the exit status, or -1 when it did not exit normally (a crash)
  std::string Out;
  std::string Err;
  std::vector<std::string> ErrLines() const;
};

ToolResult RunTool(const std::vector<std::string>& Args, const std::string& Input = "");

// Runs the tool with its standard output sent to Target (such as /dev/full), or
// closed when Target is empty; Out stays empty.
ToolResult RunToolWithOutput(const std::vector<std::string>& Args, const std::string& Input, const std::string& Target);

// Runs the tool with its standard output on a pseudo-terminal.
ToolResult RunToolOnTerminal(const std::vector<std::string>& Args);

// A fresh directory under the test's temporary directory, removed by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& Path() const { return Dir; }
  std::string Write(const std::string& Name, const std::vector<uint8_t>& Bytes) const;
  // A FIFO, or a symbolic link to Target, named Name in the directory.
  std::string Fifo(const std::string& Name) const;
  std::string Link(const std::string& Name, const std::string& Target) const;

 private:
  std::string Dir;
};
