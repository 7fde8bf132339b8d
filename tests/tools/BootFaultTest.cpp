// The write commands under faults, races and damage: every command with each system
// call of its writes failing in turn (ENOSPC, EIO, EACCES) or the tool killed before
// it, through a preloaded double for the calls (fault/FaultShim.cc); `boot add`s run
// side by side; variables cut short by an older version; a plan whose reads another
// program changed; a standard output that fails after the change.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/tools/ToolRun.h"
#include "tools/boot/BootEntries.h"
#include "tools/boot/BootWrite.h"
#include "tools/boot/VariableFiles.h"

namespace {

std::string FileName(const std::string& Variable) { return Variable + "-" + GlobalVariableGuidText; }

std::vector<uint8_t> Le(std::initializer_list<uint16_t> Values) {
  std::vector<uint8_t> Out = {7, 0, 0, 0};
  for (uint16_t V : Values) {
    Out.push_back((uint8_t)V);
    Out.push_back((uint8_t)(V >> 8));
  }
  return Out;
}

// A load option of the folder below: active, "E", an end node alone.
std::vector<uint8_t> Entry(uint8_t Attributes) {
  return {7, 0, 0, 0, Attributes, 0, 0, 0, 4, 0, 'E', 0, 0, 0, 0x7F, 0xFF, 4, 0};
}

// Every file of a folder and its bytes; the temporary files of a write cut off apart.
std::map<std::string, std::string> Snapshot(const std::string& Folder, bool WithTemporaries = false) {
  std::map<std::string, std::string> Files;
  std::error_code Code;
  for (const auto& Item : std::filesystem::directory_iterator(Folder, Code)) {
    std::string Name = Item.path().filename().string();
    if (!WithTemporaries && IsTemporaryName(Name)) {
      continue;
    }
    std::ifstream In(Item.path(), std::ios::binary);
    std::stringstream Bytes;
    Bytes << In.rdbuf();
    Files[Name] = Bytes.str();
  }
  return Files;
}

void Fill(const std::string& Folder, const std::map<std::string, std::string>& Files) {
  std::error_code Code;
  std::filesystem::remove_all(Folder, Code);
  ASSERT_EQ(mkdir(Folder.c_str(), 0755), 0);
  for (const auto& [Name, Bytes] : Files) {
    std::ofstream(Folder + "/" + Name, std::ios::binary) << Bytes;
  }
}

// The one backup folder a command made under a --backup folder, or "" for none.
std::string BackupIn(const std::string& Root) {
  std::error_code Code;
  std::string Found;
  for (const auto& Item : std::filesystem::directory_iterator(Root, Code)) {
    if (Item.is_directory() && !IsTemporaryName(Item.path().filename().string())) {
      Found = Item.path().string();
    }
  }
  return Found;
}

std::string Text(const std::vector<uint8_t>& Bytes) { return std::string(Bytes.begin(), Bytes.end()); }

// An environment variable set for the tool runs of a scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* Name, const std::string& Value) : Name(Name) {
    const char* Old = std::getenv(Name);
    Had = Old != nullptr;
    Saved = Had ? Old : "";
    setenv(Name, Value.c_str(), 1);
  }
  ~ScopedEnvironment() { Had ? setenv(Name, Saved.c_str(), 1) : unsetenv(Name); }

 private:
  const char* Name;
  bool Had = false;
  std::string Saved;
};

// A fresh folder in memory (/dev/shm, else the temporary folder), removed by the
// destructor: the writes' syncs are then cheap, however busy the disk is.
class MemoryDir {
 public:
  MemoryDir() {
    std::string Pattern =
        access("/dev/shm", W_OK) == 0 ? "/dev/shm/devpath-test-XXXXXX" : Fallback.Path() + "/w-XXXXXX";
    std::vector<char> Buffer(Pattern.begin(), Pattern.end());
    Buffer.push_back(0);
    Dir = mkdtemp(Buffer.data()) != nullptr ? Buffer.data() : "";
  }
  ~MemoryDir() {
    std::error_code Code;
    if (!Dir.empty()) {
      std::filesystem::remove_all(Dir, Code);
    }
  }
  const std::string& Path() const { return Dir; }

 private:
  TempDir Fallback;
  std::string Dir;
};

// An MBR disk, signature 0x12345678, partition 1 at 0x800 of 0x1000 sectors.
void WriteMbrDisk(const std::string& Path) {
  std::vector<uint8_t> Head(512);
  const uint8_t Signature[4] = {0x78, 0x56, 0x34, 0x12};
  std::copy(Signature, Signature + 4, Head.begin() + 440);
  Head[446 + 4] = 0xEF;
  Head[446 + 9] = 0x08;
  Head[446 + 13] = 0x10;
  Head[510] = 0x55;
  Head[511] = 0xAA;
  std::ofstream Out(Path, std::ios::binary);
  Out.write((const char*)Head.data(), (std::streamsize)Head.size());
  Out.seekp((0x800 + 0x1000) * 512 - 1);
  Out.put(0);
}

// A folder of two entries, BootOrder, BootNext and Timeout; the disk beside it.
class BootFaults : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    Vars = Work.Path() + "/efivars";
    Disk = Work.Path() + "/mbr.img";
    WriteMbrDisk(Disk);
    Base = {{FileName("Boot0000"), Text(Entry(1))},
            {FileName("Boot0001"), Text(Entry(1))},
            {FileName("BootOrder"), Text(Le({1, 0}))},
            {FileName("BootNext"), Text(Le({1}))},
            {FileName("Timeout"), Text(Le({5}))}};
    Fill(Vars, Base);
  }
  std::vector<std::string> Args(std::vector<std::string> Words, const std::string& Backup) const {
    Words.insert(Words.begin(), "boot");
    for (std::string& Word : Words) {
      Word = Word == "DISK" ? Disk : Word;
    }
    Words.insert(Words.end(), {"--efivars", Vars, "--backup", Backup});
    return Words;
  }
  std::vector<std::string> AddArgs(const std::string& Label, const std::string& Backup) const {
    return Args({"add", "--disk", "DISK", "--part", "1", "--loader", "\\EFI\\X.EFI", "--label", Label}, Backup);
  }

  MemoryDir Work;
  std::string Vars;
  std::string Disk;
  std::map<std::string, std::string> Base;
};

struct Fault {
  const char* Call;
  int Code;  // 0: the tool is killed just before the call
};

// The names a "done: ..." message lists.
std::set<std::string> DoneNames(const std::string& Err) {
  std::set<std::string> Names;
  size_t At = Err.find("devpath: done: ");
  if (At == std::string::npos) {
    return Names;
  }
  std::string Done = Err.substr(At + 15, Err.find(';', At) - At - 15);
  std::stringstream Items(Done);
  for (std::string Item; std::getline(Items, Item, ',');) {
    size_t Space = Item.rfind(' ');
    if (Item != "nothing") {
      Names.insert(Item.substr(Space + 1));
    }
  }
  return Names;
}

// Each write command on the folder, with each fault at its 1st, 2nd, ... call of that
// kind until the command makes fewer: the folder is then the old state or, variable
// by variable, the new one; a success is the new state whole; a failure names the
// injected error and what it did change; and restore of the command's backup gives
// the old state byte for byte.
TEST_F(BootFaults, EveryFaultLeavesEachVariableOldOrNewAndRestoreGivesTheOld) {
  const struct {
    std::vector<std::string> Words;
    std::vector<std::string> Before;  // a command run first, fault-free, whose backup "restore" takes
  } Commands[] = {
      {{"add", "--disk", "DISK", "--part", "1", "--loader", "\\EFI\\X.EFI", "--label", "X"}, {}},
      {{"rm", "1"}, {}},
      {{"order", "0,1"}, {}},
      {{"next", "0"}, {}},
      {{"next", "--clear"}, {}},
      {{"timeout", "9"}, {}},
      {{"disable", "0"}, {}},
      {{"enable", "0"}, {"disable", "0"}},
      {{"restore", "PREVIOUS"}, {"rm", "1"}},
  };
  const Fault Faults[] = {
      {"open", ENOSPC},  {"open", EIO},  {"open", EACCES},  {"write", ENOSPC},  {"write", EIO},    {"write", EACCES},
      {"fsync", ENOSPC}, {"fsync", EIO}, {"fsync", EACCES}, {"rename", ENOSPC}, {"rename", EIO},   {"rename", EACCES},
      {"close", ENOSPC}, {"close", EIO}, {"close", EACCES}, {"lstat", EIO},     {"lstat", EACCES}, {"unlink", EIO},
      {"write", 0},      {"rename", 0},  {"unlink", 0},     {"fsync", 0},
  };
  const std::string Mark = Work.Path() + "/fired";
  const std::string PreviousRoot = Work.Path() + "/previous";
  std::set<std::string> Fired;
  for (const auto& Command : Commands) {
    const std::string Name = Command.Words[0] + " " + Command.Words[1];
    // The state before and after the command, fault-free; the first command's run
    // once, its folder and backup copied back before each run.
    Fill(Vars, Base);
    std::filesystem::remove_all(PreviousRoot);
    if (!Command.Before.empty()) {
      ASSERT_EQ(RunTool(Args(Command.Before, PreviousRoot)).Exit, 0) << Name;
    }
    const std::string Previous = BackupIn(PreviousRoot);
    const std::map<std::string, std::string> Old = Snapshot(Vars);
    const std::map<std::string, std::string> Saved = Snapshot(Previous);
    auto Prepare = [&]() {
      Fill(Vars, Old);
      if (!Command.Before.empty()) {
        Fill(Previous, Saved);
      }
    };
    std::vector<std::string> Words = Command.Words;
    for (std::string& Word : Words) {
      Word = Word == "PREVIOUS" ? Previous : Word;
    }
    std::filesystem::remove_all(Work.Path() + "/clean");
    ToolResult Clean = RunTool(Args(Words, Work.Path() + "/clean"));
    ASSERT_EQ(Clean.Exit, 0) << Name << ": " << Clean.Err;
    const std::map<std::string, std::string> New = Snapshot(Vars);
    ASSERT_NE(New, Old) << Name;
    std::set<std::string> Names;
    for (const auto& Files : {Old, New}) {
      for (const auto& File : Files) {
        Names.insert(File.first);
      }
    }

    for (const Fault& One : Faults) {
      for (int Nth = 1;; Nth++) {
        ASSERT_LT(Nth, 40) << Name;
        Prepare();
        const std::string Backup = Work.Path() + "/backup";
        std::filesystem::remove_all(Backup);
        unlink(Mark.c_str());
        ToolResult Result;
        {
          ScopedEnvironment Preload("LD_PRELOAD", FAULT_SHIM);
          ScopedEnvironment Link("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0");
          ScopedEnvironment Folder("DEVPATH_FAULT_DIR", Work.Path());
          ScopedEnvironment Call("DEVPATH_FAULT_CALL", One.Call);
          ScopedEnvironment Which("DEVPATH_FAULT_NTH", std::to_string(Nth));
          ScopedEnvironment Code("DEVPATH_FAULT_ERRNO", One.Code == 0 ? "kill" : std::to_string(One.Code));
          ScopedEnvironment Fired("DEVPATH_FAULT_MARK", Mark);
          Result = RunTool(Args(Words, Backup));
        }
        bool Hit = access(Mark.c_str(), F_OK) == 0;
        std::string Case = Name + ", " + One.Call + " " + (One.Code == 0 ? "kill" : std::strerror(One.Code)) +
                           " at call " + std::to_string(Nth);
        std::map<std::string, std::string> Now = Snapshot(Vars);
        std::set<std::string> Changed;
        for (const std::string& File : Names) {
          bool InOld = Old.count(File) != 0;
          bool InNow = Now.count(File) != 0;
          bool IsOld = InOld == InNow && (!InNow || Now[File] == Old.at(File));
          bool IsNew = (New.count(File) != 0) == InNow && (!InNow || Now[File] == New.at(File));
          EXPECT_TRUE(IsOld || IsNew) << Case << ": " << File << " is neither as it was nor as written\n" << Result.Err;
          if (!IsOld) {
            Changed.insert(File.substr(0, File.find('-')));
          }
        }
        EXPECT_EQ(Now.size(), [&] {
          size_t Count = 0;
          for (const std::string& File : Names) {
            Count += Now.count(File);
          }
          return Count;
        }()) << Case;
        if (Result.Exit == 0) {
          EXPECT_EQ(Now, New) << Case << ": exit 0\n" << Result.Err;
        } else if (Result.Exit > 0) {
          EXPECT_TRUE(Hit) << Case;
          EXPECT_NE(Result.Err.find(std::strerror(One.Code)), std::string::npos) << Case << "\n" << Result.Err;
          EXPECT_EQ(DoneNames(Result.Err), Changed) << Case << "\n" << Result.Err;
        } else {
          EXPECT_EQ(One.Code, 0) << Case << ": not a kill, yet no exit\n" << Result.Err;
        }
        if (Changed.empty() && Snapshot(Vars, true) == Old) {
          if (!Hit) {
            EXPECT_EQ(Result.Exit, 0) << Case << "\n" << Result.Err;
            break;
          }
          Fired.insert(One.Call);
          continue;
        }
        // The backup puts it back, and no temporary file is left after a command. The
        // restore runs in process: the tool's restore is this plan and this write step.
        std::string Folder = BackupIn(Backup);
        BootPlan Restore = Folder.empty() ? BootPlan() : PlanRestore(Vars, Folder);
        ApplySettings Undo;
        Undo.Backup = Backup + "-undo";
        ApplyReport Put = Restore.Ok ? ApplyPlan(Vars, Restore, Undo) : ApplyReport();
        std::filesystem::remove_all(Backup + "-undo");
        std::string Said = Restore.Error;
        for (const std::string& Message : Put.Messages) {
          Said += Message + "\n";
        }
        if (!Put.Ok) {
          EXPECT_EQ(Changed, std::set<std::string>()) << Case << ": no backup to restore\n" << Said;
          // Any write step, this one changing nothing, clears what a kill left.
          ApplyReport Tidy = ApplyPlan(Vars, PlanTimeout(Vars, "5"), Undo);
          EXPECT_TRUE(Tidy.Ok) << Case;
          std::filesystem::remove_all(Backup + "-undo");
        }
        EXPECT_EQ(Snapshot(Vars, true), Old) << Case << "\nthe command:\n" << Result.Err << "the restore:\n" << Said;
        if (Hit) {
          Fired.insert(One.Call);
        } else {
          EXPECT_EQ(Result.Exit, 0) << Case << "\n" << Result.Err;
          break;
        }
      }
    }
  }
  // The double reached every kind of call.
  EXPECT_EQ(Fired, (std::set<std::string>{"close", "fsync", "lstat", "open", "rename", "unlink", "write"}));
}

// Runs the tool once per argument list, all at once, each started as soon as the one
// before it; the results in the same order.
std::vector<ToolResult> RunTogether(const std::vector<std::vector<std::string>>& Runs, const std::string& Folder) {
  std::vector<pid_t> Children;
  for (size_t I = 0; I < Runs.size(); I++) {
    std::vector<char*> Argv = {const_cast<char*>(DEVPATH_BINARY)};
    for (const std::string& Arg : Runs[I]) {
      Argv.push_back(const_cast<char*>(Arg.c_str()));
    }
    Argv.push_back(nullptr);
    std::string Out = Folder + "/out" + std::to_string(I);
    std::string Err = Folder + "/err" + std::to_string(I);
    pid_t Child = fork();
    if (Child == 0) {
      alarm(30);
      dup2(open(Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
      dup2(open(Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
      execv(DEVPATH_BINARY, Argv.data());
      _exit(127);
    }
    Children.push_back(Child);
  }
  std::vector<ToolResult> Results(Runs.size());
  for (size_t I = 0; I < Runs.size(); I++) {
    int Status = 0;
    Results[I].Exit = waitpid(Children[I], &Status, 0) == Children[I] && WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    std::ifstream Out(Folder + "/out" + std::to_string(I));
    std::ifstream Err(Folder + "/err" + std::to_string(I));
    std::stringstream O, E;
    O << Out.rdbuf();
    E << Err.rdbuf();
    Results[I].Out = O.str();
    Results[I].Err = E.str();
  }
  return Results;
}

// Two, then eight, adds at once: each that says it added an entry did, the entries
// are all different, and BootOrder lists every one of them.
TEST_F(BootFaults, AddsAtOnceEachAddTheirEntryAndTheOrderListsThemAll) {
  for (size_t Together : {2, 8}) {
    for (int Round = 0; Round < 50; Round++) {
      std::string Case = std::to_string(Together) + " at once, round " + std::to_string(Round);
      Fill(Vars, {});
      std::vector<std::vector<std::string>> Runs;
      for (size_t I = 0; I < Together; I++) {
        Runs.push_back(AddArgs("E" + std::to_string(I), Work.Path() + "/b" + std::to_string(I)));
        std::filesystem::remove_all(Work.Path() + "/b" + std::to_string(I));
      }
      std::vector<ToolResult> Results = RunTogether(Runs, Work.Path());
      std::map<std::string, std::string> Now = Snapshot(Vars, true);
      std::set<std::string> Added;
      for (size_t I = 0; I < Together; I++) {
        ASSERT_EQ(Results[I].Exit, 0) << Case << ": " << Results[I].Err;
        ASSERT_EQ(Results[I].Out.size(), 9u) << Case;
        std::string Name = Results[I].Out.substr(0, 8);
        EXPECT_TRUE(Added.insert(Name).second) << Case << ": " << Name << " twice";
        // The entry its output names holds its own label.
        std::string Label = "E" + std::to_string(I);
        ASSERT_EQ(Now.count(FileName(Name)), 1u) << Case;
        const std::string Wide = {Label[0], 0, Label[1], 0};
        EXPECT_EQ(Now[FileName(Name)].substr(10, 4), Wide) << Case;
      }
      EXPECT_EQ(Now.size(), Together + 1) << Case;
      std::vector<uint16_t> Order;
      std::string Error;
      const std::string& Listed = Now[FileName("BootOrder")];
      ASSERT_TRUE(DecodeNumbers((const uint8_t*)Listed.data() + 4, Listed.size() - 4, true, &Order, &Error)) << Case;
      std::set<std::string> InOrder;
      for (uint16_t Number : Order) {
        InOrder.insert(BootName(Number));
      }
      EXPECT_EQ(InOrder, Added) << Case;
      if (HasFailure()) {
        return;
      }
    }
  }
}

// A writer holding the folder's lock: a command waits DEVPATH_LOCK_WAIT seconds at
// most, then says who holds it and changes nothing.
TEST_F(BootFaults, ALockHeldElsewhereIsWaitedForThenNamed) {
  int Folder = open(Vars.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(Folder, 0);
  ASSERT_EQ(flock(Folder, LOCK_EX), 0);
  ToolResult Result;
  {
    ScopedEnvironment Wait("DEVPATH_LOCK_WAIT", "0");
    Result = RunTool(Args({"timeout", "9"}, Work.Path() + "/b"));
  }
  // The holder's name as the kernel has it: tools_tests, or valgrind's tool running it.
  std::ifstream CommFile("/proc/self/comm");
  std::string Comm;
  std::getline(CommFile, Comm);
  EXPECT_EQ(Result.Exit, 1);
  EXPECT_EQ(Result.Err, "devpath: " + Vars +
                            ": another program is changing the variables (it holds the folder's lock: pid " +
                            std::to_string(getpid()) + " (" + Comm + ")); waited 0 s: nothing was changed\n");
  EXPECT_EQ(Snapshot(Vars), Base);
  close(Folder);
  // Let go within the wait, the command goes ahead.
  int Ready[2];
  ASSERT_EQ(pipe(Ready), 0);
  pid_t Holder = fork();
  if (Holder == 0) {
    int Held = open(Vars.c_str(), O_RDONLY | O_DIRECTORY);
    flock(Held, LOCK_EX);
    (void)!write(Ready[1], "x", 1);
    usleep(300000);
    _exit(0);
  }
  char Byte;
  ASSERT_EQ(read(Ready[0], &Byte, 1), 1);
  ToolResult Later;
  {
    ScopedEnvironment Wait("DEVPATH_LOCK_WAIT", "5");
    Later = RunTool(Args({"timeout", "9"}, Work.Path() + "/b2"));
  }
  waitpid(Holder, nullptr, 0);
  close(Ready[0]);
  close(Ready[1]);
  EXPECT_EQ(Later.Exit, 0) << Later.Err;
  EXPECT_EQ(Snapshot(Vars)[FileName("Timeout")], Text(Le({9})));
}

// Variables cut short (an empty file, or one shorter than its attribute word), as an
// older version or a kill left them: a command that needs to read one refuses with
// the one command that mends it, and that command, or restore, does.
TEST_F(BootFaults, AVariableCutShortIsRefusedWithItsMendOrMended) {
  const std::string Path = Vars + "/";
  const struct {
    const char* Variable;
    std::string Bytes;
    std::vector<std::string> Refused;  // a command that reads it
    std::string Mend;                  // the end of the refusal
    std::vector<std::string> Mending;  // the command the refusal names
  } Cases[] = {
      {"BootOrder", "", {"rm", "0"}, "devpath boot order LIST writes a new one", {"order", "1,0"}},
      {"BootOrder", std::string("\x07\x00", 2), {"ADD"}, "devpath boot order LIST writes a new one", {"order", "1"}},
      {"BootNext", "", {"rm", "1"}, "devpath boot next --clear deletes it", {"next", "--clear"}},
      {"Boot0001", std::string("\x07", 1), {"disable", "1"}, "devpath boot rm 0001 deletes it", {"rm", "1"}},
      {"Boot0001", "", {"order", "0,1"}, "devpath boot rm 0001 deletes it", {"rm", "1"}},
  };
  for (const auto& Case : Cases) {
    Fill(Vars, Base);
    std::ofstream(Path + FileName(Case.Variable), std::ios::binary) << Case.Bytes;
    std::map<std::string, std::string> Damaged = Snapshot(Vars);
    ToolResult Refused = Case.Refused[0] == "ADD" ? RunTool(AddArgs("X", Work.Path() + "/r"))
                                                  : RunTool(Args(Case.Refused, Work.Path() + "/r"));
    EXPECT_EQ(Refused.Exit, 1) << Case.Variable;
    EXPECT_EQ(Refused.Err, "devpath: " + Path + FileName(Case.Variable) + ": a file of " +
                               std::to_string(Case.Bytes.size()) +
                               " bytes, shorter than its 4-byte attribute word (a write cut off): " + Case.Mend +
                               ", or devpath boot restore puts back a backup\n")
        << Case.Variable;
    EXPECT_EQ(Snapshot(Vars), Damaged) << Case.Variable;
    std::filesystem::remove_all(Work.Path() + "/m");
    ToolResult Mended = RunTool(Args(Case.Mending, Work.Path() + "/m"));
    EXPECT_EQ(Mended.Exit, 0) << Case.Variable << ": " << Mended.Err;
    std::map<std::string, std::string> Now = Snapshot(Vars);
    EXPECT_TRUE(Now.count(FileName(Case.Variable)) == 0 || Now[FileName(Case.Variable)].size() >= 4) << Case.Variable;
    // Its backup keeps the damaged file as it was; restore puts it back as absent,
    // since it was no variable, and says so.
    EXPECT_EQ(Snapshot(BackupIn(Work.Path() + "/m"))[FileName(Case.Variable)], Case.Bytes) << Case.Variable;
    ToolResult Restored =
        RunTool({"boot", "restore", BackupIn(Work.Path() + "/m"), "--efivars", Vars, "--backup", Work.Path() + "/u"});
    std::filesystem::remove_all(Work.Path() + "/u");
    EXPECT_EQ(Restored.Exit, 0) << Restored.Err;
    EXPECT_EQ(Restored.ErrLines()[0], std::string("devpath: note: ") + Case.Variable + ": the backup holds a file of " +
                                          std::to_string(Case.Bytes.size()) + " bytes, no variable: it is deleted");
    std::map<std::string, std::string> Expected = Damaged;
    Expected.erase(FileName(Case.Variable));
    EXPECT_EQ(Snapshot(Vars), Expected) << Case.Variable;
  }
  // A restore writes over a damaged variable, and its dry run shows it.
  Fill(Vars, Base);
  ASSERT_EQ(RunTool(Args({"timeout", "9"}, Work.Path() + "/t")).Exit, 0);
  std::ofstream(Path + FileName("Timeout"), std::ios::binary) << "";
  ToolResult Dry = RunTool({"boot", "restore", BackupIn(Work.Path() + "/t"), "--efivars", Vars, "--dry-run"});
  EXPECT_EQ(Dry.Exit, 0) << Dry.Err;
  EXPECT_EQ(Dry.Out.substr(0, Dry.Out.find('\n')), "write " + FileName("Timeout") + " (now 0 bytes, cut short)");
  ToolResult Restored =
      RunTool({"boot", "restore", BackupIn(Work.Path() + "/t"), "--efivars", Vars, "--backup", Work.Path() + "/u"});
  EXPECT_EQ(Restored.Exit, 0) << Restored.Err;
  EXPECT_EQ(Snapshot(Vars), Base);
}

// A plan is made from what it read; another program that changed it before the
// first write (one that does not take the lock) stops the command.
TEST_F(BootFaults, APlanWhoseReadsChangedIsNotApplied) {
  AddRequest Request;
  Request.Target.Number = 1;
  Request.Target.Gpt = false;
  Request.Loader = u"\\X.EFI";
  Request.Label = "X";
  const struct {
    const char* Variable;
    std::string Bytes;  // "" deletes it
    const char* Said;
  } Cases[] = {
      {"BootOrder", Text(Le({0})), "BootOrder changed"},
      {"BootNext", "", "BootNext disappeared"},
  };
  for (const auto& Case : Cases) {
    Fill(Vars, Base);
    BootPlan Plan = PlanAdd(Vars, Request);
    ASSERT_TRUE(Plan.Ok) << Plan.Error;
    if (Case.Bytes.empty()) {
      ASSERT_EQ(unlink((Vars + "/" + FileName(Case.Variable)).c_str()), 0);
    } else {
      std::ofstream(Vars + "/" + FileName(Case.Variable), std::ios::binary) << Case.Bytes;
    }
    std::map<std::string, std::string> Changed = Snapshot(Vars);
    ApplySettings Settings;
    Settings.Backup = Work.Path() + "/b";
    ApplyReport Report = ApplyPlan(Vars, Plan, Settings);
    EXPECT_FALSE(Report.Ok);
    EXPECT_EQ(Report.Messages, (std::vector<std::string>{std::string(Case.Said) +
                                                         " while the command read the variables (another program "
                                                         "writes them): nothing was changed; run the command again"}));
    EXPECT_EQ(Snapshot(Vars), Changed);
  }
  // An entry that order names, deleted meanwhile.
  Fill(Vars, Base);
  BootPlan Order = PlanOrder(Vars, "0,1", false);
  ASSERT_TRUE(Order.Ok);
  ASSERT_EQ(unlink((Vars + "/" + FileName("Boot0000")).c_str()), 0);
  ApplyReport Report = ApplyPlan(Vars, Order, ApplySettings());
  ASSERT_EQ(Report.Messages.size(), 1u);
  EXPECT_EQ(Report.Messages[0].substr(0, 21), "Boot0000 disappeared ");
}

// Standard output that fails after the variables were written: the exit status is 1,
// and standard error says that the change was made, so that a script does not add
// the entry again.
TEST_F(BootFaults, AFailedOutputAfterTheChangeSaysTheChangeWasMade) {
  ToolResult Result = RunToolWithOutput(AddArgs("X", Work.Path() + "/b"), "", "/dev/full");
  EXPECT_EQ(Result.Exit, 1);
  EXPECT_EQ(Result.ErrLines(),
            (std::vector<std::string>{
                "devpath: backup of the variables before the change: " + BackupIn(Work.Path() + "/b"),
                "devpath: wrote Boot0002, wrote BootOrder",
                "devpath: the change above was made, but its output could not be written: No space left on device; "
                "devpath boot find and devpath boot show the variables",
                "devpath: cannot write the output: No space left on device"}));
  EXPECT_EQ(Snapshot(Vars)[FileName("BootOrder")], Text(Le({2, 1, 0})));
}

// Only ENOENT is "not there": any other failure to look at a variable stops a
// command before its first write, and is named; rm no longer takes an entry it could
// not see out of the order.
TEST_F(BootFaults, ALookThatFailsIsNamedNotTakenForAbsence) {
  for (const std::vector<std::string>& Words : std::vector<std::vector<std::string>>{
           {"rm", "0"}, {"ADD"}, {"order", "1,0"}, {"next", "0"}, {"next", "--clear"}, {"enable", "0"}}) {
    Fill(Vars, Base);
    ToolResult Result;
    {
      ScopedEnvironment Preload("LD_PRELOAD", FAULT_SHIM);
      ScopedEnvironment Link("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0");
      ScopedEnvironment Folder("DEVPATH_FAULT_DIR", Vars);
      ScopedEnvironment Call("DEVPATH_FAULT_CALL", "lstat");
      ScopedEnvironment Which("DEVPATH_FAULT_NTH", "1");
      ScopedEnvironment Code("DEVPATH_FAULT_ERRNO", std::to_string(EIO));
      Result = Words[0] == "ADD" ? RunTool(AddArgs("X", Work.Path() + "/b")) : RunTool(Args(Words, Work.Path() + "/b"));
    }
    EXPECT_EQ(Result.Exit, 1) << Words[0];
    EXPECT_NE(Result.Err.find(": Input/output error"), std::string::npos) << Words[0] << ": " << Result.Err;
    EXPECT_EQ(Result.Err.find("does not exist"), std::string::npos) << Words[0] << ": " << Result.Err;
    EXPECT_EQ(Snapshot(Vars), Base) << Words[0];
  }
}

}  // namespace
