// Boot-write planning and applying against a model folder: the variables' bytes in
// memory, mirrored into a folder on tmpfs that the write step changes. Every plan that
// is accepted and applied leaves the folder consistent (every entry BootOrder and
// BootNext name is there, unless it was missing before or the command was forced), does
// what its command says, and its backup restores the folder byte for byte; a plan
// refused, or a write refused, changes nothing.
//
// Input: a byte of the entries Boot0000 to Boot0007 present, a byte of those written
// cut short instead (shorter than the attribute word), BootOrder's count (0xFF: none;
// else the count mod 10) and its numbers (mod 10), BootNext (0xFF: none; else mod 10),
// then commands of two bytes, three at most: the command (mod 9: add, add --last, rm,
// order, order --force, next, next --clear, timeout, enable/disable) and its number
// (mod 10; for order, a mask of the entries to list, in order).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "tools/boot/BootEntries.h"
#include "tools/boot/BootWrite.h"

namespace {

std::string Root;
std::string Vars;
std::string Backups;
unsigned Made;  // backup folders made in this run, each the folder of one change

// A fresh folder for one change's backup.
ApplySettings Fresh() {
  ApplySettings Settings;
  Settings.Folder = Backups + "/" + std::to_string(++Made);
  FUZZ_CHECK(mkdir(Settings.Folder.c_str(), 0700) == 0);
  return Settings;
}

typedef std::map<std::string, std::string> Folder;

std::string FileName(const std::string& Name) { return Name + "-" + GlobalVariableGuidText; }

std::string Numbers(const std::vector<uint16_t>& Values) {
  std::string Out("\x07\x00\x00\x00", 4);
  for (uint16_t V : Values) {
    Out += (char)V;
    Out += (char)(V >> 8);
  }
  return Out;
}

// A load option: active, "E", an end node alone.
const std::string EntryBytes("\x07\x00\x00\x00\x01\x00\x00\x00\x04\x00\x45\x00\x00\x00\x7F\xFF\x04\x00", 18);

Folder Snapshot(const std::string& Path) {
  Folder Files;
  DIR* Handle = opendir(Path.c_str());
  if (Handle == nullptr) {
    return Files;
  }
  while (const dirent* Entry = readdir(Handle)) {
    std::string Name = Entry->d_name;
    if (Name == "." || Name == "..") {
      continue;
    }
    int File = openat(dirfd(Handle), Entry->d_name, O_RDONLY | O_CLOEXEC);
    FUZZ_CHECK(File >= 0);
    char Buffer[4096];
    ssize_t Got = read(File, Buffer, sizeof(Buffer));
    FUZZ_CHECK(Got >= 0);
    close(File);
    Files[Name] = std::string(Buffer, (size_t)Got);
  }
  closedir(Handle);
  return Files;
}

// The folder made to hold Files, from what it holds now.
void Fill(const Folder& Files) {
  Folder Now = Snapshot(Vars);
  for (const auto& [Name, Bytes] : Now) {
    if (Files.count(Name) == 0) {
      FUZZ_CHECK(unlink((Vars + "/" + Name).c_str()) == 0);
    }
  }
  for (const auto& [Name, Bytes] : Files) {
    auto Found = Now.find(Name);
    if (Found == Now.end() || Found->second != Bytes) {
      int File = open((Vars + "/" + Name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      FUZZ_CHECK(File >= 0 && write(File, Bytes.data(), Bytes.size()) == (ssize_t)Bytes.size());
      close(File);
    }
  }
}

// The numbers a variable of the model holds, or none when it is absent or malformed.
std::vector<uint16_t> Listed(const Folder& Files, const std::string& Name) {
  auto Found = Files.find(FileName(Name));
  std::vector<uint16_t> Values;
  if (Found == Files.end() || Found->second.size() < 4 || Found->second.size() % 2 != 0) {
    return Values;
  }
  for (size_t At = 4; At + 1 < Found->second.size(); At += 2) {
    Values.push_back((uint16_t)((uint8_t)Found->second[At] | (uint8_t)Found->second[At + 1] << 8));
  }
  return Values;
}

bool Has(const Folder& Files, uint16_t Number) {
  auto Found = Files.find(FileName(BootName(Number)));
  return Found != Files.end() && Found->second.size() >= 4;
}

// Every number an order names is an entry, or was a missing one already.
void CheckConsistent(const Folder& Before, const Folder& After, const std::string& Name) {
  std::vector<uint16_t> Old = Listed(Before, Name);
  for (uint16_t Number : Listed(After, Name)) {
    bool WasDangling = std::find(Old.begin(), Old.end(), Number) != Old.end() && !Has(Before, Number);
    FUZZ_CHECK(Has(After, Number) || WasDangling);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  HostInstallBootServices();
  char Template[] = "/dev/shm/fuzz-bootwrite-XXXXXX";
  char* Made = mkdtemp(Template);
  if (Made == nullptr) {
    char Fallback[] = "/tmp/fuzz-bootwrite-XXXXXX";
    Made = mkdtemp(Fallback);
    FUZZ_CHECK(Made != nullptr);
    Root = Made;
  } else {
    Root = Made;
  }
  Vars = Root + "/efivars";
  Backups = Root + "/backups";
  FUZZ_CHECK(mkdir(Vars.c_str(), 0755) == 0);
  std::atexit([] {
    std::error_code Code;
    std::filesystem::remove_all(Root, Code);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 4) {
    return 0;
  }
  PoolLeakGuard Guard;
  Folder Model;
  uint8_t Present = Data[0];
  uint8_t Cut = Data[1];
  for (uint16_t N = 0; N < 8; N++) {
    if (Present & (1 << N)) {
      Model[FileName(BootName(N))] = (Cut & (1 << N)) ? EntryBytes.substr(0, N % 4) : EntryBytes;
    }
  }
  size_t At = 2;
  if (Data[At] != 0xFF) {
    size_t Count = Data[At] % 10;
    std::vector<uint16_t> Order;
    for (size_t I = 0; I < Count && At + 1 + I < Size; I++) {
      Order.push_back(Data[At + 1 + I] % 10);
    }
    At += Count;
    Model[FileName("BootOrder")] = Numbers(Order);
  }
  At++;
  if (At < Size && Data[At] != 0xFF) {
    Model[FileName("BootNext")] = Numbers({(uint16_t)(Data[At] % 10)});
  }
  At++;
  Fill(Model);
  std::error_code Code;
  std::filesystem::remove_all(Backups, Code);
  FUZZ_CHECK(mkdir(Backups.c_str(), 0700) == 0);
  Made = 0;
  for (int Step = 0; Step < 3 && At + 1 < Size; Step++, At += 2) {
    uint8_t Command = Data[At] % 9;
    uint16_t Number = Data[At + 1] % 10;
    bool Forced = false;
    BootPlan Plan;
    switch (Command) {
      case 0:
      case 1: {
        AddRequest Request;
        Request.Target.Number = 1;
        Request.Target.Start = 0x800;
        Request.Target.Size = 0x1000;
        Request.Loader = u"\\EFI\\X.EFI";
        Request.Label = "X";
        Request.Last = Command == 1;
        Plan = PlanAdd(Vars, Request);
        break;
      }
      case 2:
        Plan = PlanRemove(Vars, Number);
        break;
      case 3:
      case 4: {
        std::string List;
        for (uint16_t N = 0; N < 8; N++) {
          if (Data[At + 1] & (1 << N)) {
            List += (List.empty() ? "" : ",") + std::to_string(N);
          }
        }
        Forced = Command == 4;
        Plan = PlanOrder(Vars, List.empty() ? "9" : List, Forced);
        break;
      }
      case 5:
        Forced = Number >= 8;
        Plan = PlanNext(Vars, Number, Forced);
        break;
      case 6:
        Plan = PlanNextClear(Vars);
        break;
      case 7:
        Plan = PlanTimeout(Vars, std::to_string(Number));
        break;
      default:
        Plan = PlanActive(Vars, Number % 8, Number < 5);
        break;
    }
    // The folder holds the model: filled so, or as the last step left it.
    const Folder& Before = Model;
    if (!Plan.Ok) {
      FUZZ_CHECK(!Plan.Error.empty() || Plan.Changes.empty());
      continue;
    }
    ApplyReport Report = ApplyPlan(Vars, Plan, Fresh());
    Folder After = Snapshot(Vars);
    if (!Report.Ok) {
      // Without a failing call, a write step refuses before its first write.
      FUZZ_CHECK(After == Before);
      continue;
    }
    if (!Forced) {
      CheckConsistent(Before, After, "BootOrder");
      CheckConsistent(Before, After, "BootNext");
    }
    if (Command <= 1 && After != Before) {
      uint16_t Added;
      FUZZ_CHECK(ParseBootNumber(Plan.NewEntry, &Added) && Has(After, Added) && !Has(Before, Added));
      std::vector<uint16_t> Order = Listed(After, "BootOrder");
      FUZZ_CHECK(!Order.empty() && (Command == 1 ? Order.back() : Order.front()) == Added);
    }
    if (Command == 2) {
      std::vector<uint16_t> Order = Listed(After, "BootOrder");
      FUZZ_CHECK(After.count(FileName(BootName(Number))) == 0);
      FUZZ_CHECK(std::find(Order.begin(), Order.end(), Number) == Order.end());
      std::vector<uint16_t> Next = Listed(After, "BootNext");
      FUZZ_CHECK(Next.empty() || Next[0] != Number);
    }
    // The backup puts the folder back as it was.
    if (After != Before) {
      FUZZ_CHECK(!Report.BackupFolder.empty());
      BootPlan Restore = PlanRestore(Vars, Report.BackupFolder);
      FUZZ_CHECK(Restore.Ok);
      FUZZ_CHECK(ApplyPlan(Vars, Restore, Fresh()).Ok);
      Folder Restored = Snapshot(Vars);
      // A variable that was cut short comes back as absent: it was no variable.
      Folder Expected;
      for (const auto& [Name, Bytes] : Before) {
        if (Bytes.size() >= 4) {
          Expected[Name] = Bytes;
        }
      }
      for (const auto& [Name, Bytes] : Restored) {
        if (Bytes.size() < 4) {
          Expected[Name] = Bytes;
        }
      }
      FUZZ_CHECK(Restored == Expected);
      Model = Restored;
      continue;
    }
    Model = After;
  }
  return 0;
}
