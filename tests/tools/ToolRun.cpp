// Runs the built devpath binary for the tool tests.
#include "tests/tools/ToolRun.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Runs the devpath binary in a child process and gathers its exit status and output. Run sends
// standard error, and standard output if wanted, to files, waits for the child and only then reads
// them; RunToolOnTerminal does the same with a pseudo-terminal in place of the output file. Before
// main, a static initializer points XDG_STATE_HOME at a temporary folder, which each child
// inherits. The files live in a TempDir, so they must be read before it goes out of scope.
constexpr unsigned ToolTimeLimitSeconds = 30;

std::string ReadAll(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

std::string TempBase() {
  const char* Dir = std::getenv("TMPDIR");
  return Dir != nullptr && *Dir != 0 ? Dir : "/tmp";
}

// The tool keeps a write command's backup under $XDG_STATE_HOME when no --backup is
// given: for every tool the tests start, that is a folder of their own, removed at the
// end, never the home folder of whoever runs them.
std::string StateHome;
void RemoveStateHome() {
  std::error_code Ignored;
  std::filesystem::remove_all(StateHome, Ignored);
}
// Runs before main, and after StateHome is constructed because that is defined above it.
// Registering the handler after that construction also matters: exit undoes things in reverse, so
// the folder is removed while the string is still alive.
const bool StateHomeSet = [] {
  std::string Template = TempBase() + "/devpath-tests-state-XXXXXX";
  if (mkdtemp(Template.data()) == nullptr) {
    return false;
  }
  StateHome = Template;
  setenv("XDG_STATE_HOME", StateHome.c_str(), 1);
  std::atexit(RemoveStateHome);
  return true;
}();

int Wait(pid_t Child) {
  int Status = 0;
  // A child killed by a signal, the time limit's included, did not exit normally and gives -1,
  // apart from 127 for a binary that could not be started.
  if (waitpid(Child, &Status, 0) < 0 || !WIFEXITED(Status)) {
    return -1;
  }
  return WEXITSTATUS(Status);
}

// The pointers borrow from Args, which must outlive the exec call. execv needs the null pointer at
// the end.
std::vector<char*> Argv(const std::vector<std::string>& Args) {
  std::vector<char*> Out;
  Out.push_back(const_cast<char*>(DEVPATH_BINARY));
  for (const std::string& Arg : Args) {
    Out.push_back(const_cast<char*>(Arg.c_str()));
  }
  Out.push_back(nullptr);
  return Out;
}

}  // namespace

std::vector<std::string> ToolResult::ErrLines() const {
  std::vector<std::string> Lines;
  std::stringstream S(Err);
  std::string Line;
  while (std::getline(S, Line)) {
    Lines.push_back(Line);
  }
  return Lines;
}

namespace {

// Out: the file that standard output goes to, or "" for a closed standard output.
ToolResult Run(const std::vector<std::string>& Args, const std::string& Input, const std::string& Out,
               const TempDir& Dir) {
  std::string InPath = Dir.Write("in", std::vector<uint8_t>(Input.begin(), Input.end()));
  std::string ErrPath = Dir.Path() + "/err";
  std::vector<char*> Arguments = Argv(Args);
  pid_t Child = fork();
  if (Child == 0) {
    // A tool that hangs (on a FIFO, say) is killed and shows as a crash, not a stuck test.
    alarm(ToolTimeLimitSeconds);
    int In = open(InPath.c_str(), O_RDONLY);
    int Err = open(ErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(In, 0);
    dup2(Err, 2);
    if (Out.empty()) {
      // Closed only after both opens above, which would otherwise be given the free descriptor 1.
      close(1);
    } else {
      dup2(open(Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    }
    execv(DEVPATH_BINARY, Arguments.data());
    // _exit skips the handlers registered with atexit, so a child that failed to start the tool
    // does not delete the parent's state folder.
    _exit(127);
  }
  ToolResult Result;
  Result.Exit = Wait(Child);
  Result.Err = ReadAll(ErrPath);
  return Result;
}

}  // namespace

ToolResult RunTool(const std::vector<std::string>& Args, const std::string& Input) {
  TempDir Dir;
  std::string OutPath = Dir.Path() + "/out";
  ToolResult Result = Run(Args, Input, OutPath, Dir);
  Result.Out = ReadAll(OutPath);
  return Result;
}

ToolResult RunToolWithOutput(const std::vector<std::string>& Args, const std::string& Input,
                             const std::string& Target) {
  TempDir Dir;
  return Run(Args, Input, Target, Dir);
}

ToolResult RunToolOnTerminal(const std::vector<std::string>& Args) {
  ToolResult Result;
  int Master = posix_openpt(O_RDWR | O_NOCTTY);
  if (Master < 0 || grantpt(Master) != 0 || unlockpt(Master) != 0) {
    return Result;
  }
  std::string SlaveName = ptsname(Master);
  TempDir Dir;
  std::string ErrPath = Dir.Path() + "/err";
  std::vector<char*> Arguments = Argv(Args);
  pid_t Child = fork();
  if (Child == 0) {
    alarm(ToolTimeLimitSeconds);
    int Slave = open(SlaveName.c_str(), O_RDWR | O_NOCTTY);
    int Err = open(ErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(Slave, 1);
    dup2(Err, 2);
    execv(DEVPATH_BINARY, Arguments.data());
    _exit(127);
  }
  // Nothing reads the terminal until the tool has exited, so the output has to fit the terminal's
  // buffer; a tool blocked on a full one would run into the time limit.
  Result.Exit = Wait(Child);
  // What reached the terminal, without blocking when nothing did.
  fcntl(Master, F_SETFL, O_NONBLOCK);
  char Buffer[4096];
  ssize_t Got;
  while ((Got = read(Master, Buffer, sizeof(Buffer))) > 0) {
    Result.Out.append(Buffer, (size_t)Got);
  }
  close(Master);
  Result.Err = ReadAll(ErrPath);
  return Result;
}

TempDir::TempDir() {
  std::string Pattern = TempBase() + "/devpath-test-XXXXXX";
  // mkdtemp overwrites the X's in place, so it gets a writable, null-terminated copy. Dir is left
  // empty on failure, and the destructor then removes nothing.
  std::vector<char> Buffer(Pattern.begin(), Pattern.end());
  Buffer.push_back(0);
  Dir = mkdtemp(Buffer.data()) != nullptr ? Buffer.data() : "";
}

TempDir::~TempDir() {
  std::error_code Code;
  if (!Dir.empty()) {
    std::filesystem::remove_all(Dir, Code);
  }
}

std::string TempDir::Write(const std::string& Name, const std::vector<uint8_t>& Bytes) const {
  std::string Path = Dir + "/" + Name;
  std::ofstream Out(Path, std::ios::binary);
  Out.write((const char*)Bytes.data(), (std::streamsize)Bytes.size());
  return Path;
}

std::string TempDir::Fifo(const std::string& Name) const {
  std::string Path = Dir + "/" + Name;
  return mkfifo(Path.c_str(), 0600) == 0 ? Path : "";
}

std::string TempDir::Link(const std::string& Name, const std::string& Target) const {
  std::string Path = Dir + "/" + Name;
  return symlink(Target.c_str(), Path.c_str()) == 0 ? Path : "";
}
