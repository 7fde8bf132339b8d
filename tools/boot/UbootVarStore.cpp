// --uboot-var FILE: the file's variables as an efivarfs folder for the commands, and
// the folder's changes back into the file.
#include "tools/boot/UbootVarStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tools/boot/BootEntries.h"
#include "tools/boot/BootWrite.h"
#include "tools/boot/Files.h"
#include "tools/boot/FolderLock.h"
#include "tools/boot/Output.h"
#include "tools/boot/UbootVarFile.h"
#include "tools/boot/VarStore.h"
#include "tools/reader/ToolText.h"

namespace {

// The name as an efivarfs file's, when one can carry it unchanged: valid UTF-16
// without control characters or '/', short enough for a file name with its GUID.
bool FileNameOf(const UbootVariable& Variable, std::string* Name) {
  for (size_t I = 0; I < Variable.Name.size(); I++) {
    char16_t C = Variable.Name[I];
    // A low surrogate seen here is a lone one, since the step below skips the second half of a
    // valid pair.
    if (C < 0x20 || C == 0x7F || C == '/' || (C >= 0xDC00 && C <= 0xDFFF)) {
      return false;
    }
    if (C >= 0xD800 && C <= 0xDBFF) {
      if (I + 1 == Variable.Name.size() || Variable.Name[I + 1] < 0xDC00 || Variable.Name[I + 1] > 0xDFFF) {
        return false;
      }
      I++;
    }
  }
  *Name = Utf16ToUtf8(Variable.Name) + "-" + GuidText(Variable.Guid);
  // The limit counts UTF-8 bytes. The dash and GUID take 37, which leaves 218 for the name: 72
  // characters of three bytes fit (216), 73 do not (219).
  return Name->size() <= 255;
}

// Creates a new file and refuses a path that already exists, so it cannot overwrite an earlier
// copy. On failure the partial file is removed.
bool WriteWhole(const std::string& Path, const std::vector<uint8_t>& Bytes, bool Sync, std::string* Error) {
  int Descriptor = open(Path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (Descriptor < 0) {
    *Error = Path + ": " + std::strerror(errno);
    return false;
  }
  size_t Done = 0;
  bool Ok = true;
  while (Ok && Done < Bytes.size()) {
    // A short write goes on from Done, and one interrupted by a signal is tried again. A write of
    // 0 bytes counts as a failure, or the loop could spin for ever.
    ssize_t Wrote = write(Descriptor, Bytes.data() + Done, Bytes.size() - Done);
    if (Wrote < 0 && errno == EINTR) {
      continue;
    }
    Ok = Wrote > 0;
    Done += Ok ? (size_t)Wrote : 0;
  }
  // The backup copy asks for the sync because it must outlast a crash that follows; the scratch
  // files go without, as they are thrown away.
  Ok = Ok && (!Sync || fsync(Descriptor) == 0);
  int Code = errno;
  Ok = close(Descriptor) == 0 && Ok;
  if (!Ok) {
    *Error = Path + ": " + std::strerror(Code);
    unlink(Path.c_str());
  }
  return Ok;
}

// The private folder and everything in it, removed at the end whatever happens.
struct Scratch {
  std::string Folder;
  ~Scratch() {
    // An empty Folder means mkdtemp did not succeed, so there is nothing to remove.
    if (Folder.empty()) {
      return;
    }
    if (DIR* Handle = opendir(Folder.c_str())) {
      while (struct dirent* Entry = readdir(Handle)) {
        std::string Name = Entry->d_name;
        if (Name != "." && Name != "..") {
          unlink((Folder + "/" + Name).c_str());
        }
      }
      closedir(Handle);
    }
    rmdir(Folder.c_str());
  }
};

// A failure and an empty folder both give no names, so the caller must look at Error, which has to
// be empty before the call. Sorting makes the order of newly added variables independent of the
// directory's own.
std::vector<std::string> FolderNames(const std::string& Folder, std::string* Error) {
  std::vector<std::string> Names;
  DIR* Handle = opendir(Folder.c_str());
  if (Handle == nullptr) {
    *Error = Folder + ": " + std::strerror(errno);
    return Names;
  }
  while (struct dirent* Entry = readdir(Handle)) {
    std::string Name = Entry->d_name;
    if (Name != "." && Name != "..") {
      Names.push_back(Name);
    }
  }
  closedir(Handle);
  std::sort(Names.begin(), Names.end());
  return Names;
}

// The bit of the boot command the first operand names, or 0: a listing, or one of a
// saved variable file.
unsigned BootSubcommand(const Options& Opts, unsigned Command) {
  // An operand "add" is looked up as "boot add". An operand that matches no subcommand also gives
  // 0, and RunOnUbootVar then treats it as a FILE.
  if (Command != CommandBoot || Opts.Operands.empty()) {
    return 0;
  }
  for (size_t I = 0; I < CommandNameCount; I++) {
    if ((CommandNames[I].Bit & CommandBoot) != 0 && CommandNames[I].Name == "boot " + Opts.Operands[0]) {
      return CommandNames[I].Bit;
    }
  }
  return 0;
}

std::string Environment(const char* Name) {
  const char* Value = std::getenv(Name);
  return Value == nullptr ? "" : Value;
}

}  // namespace

// Unpacks the file into a scratch folder, one file per variable, lets Run work on that folder as
// if it were efivarfs, then compares the folder with what was read and replaces the file once if
// anything differs. The command's edits touch only the scratch folder, so a command that fails
// halfway leaves the variable file as it was. Reading commands and dry runs stop after Run,
// without a lock, a backup or a write.
int RunOnUbootVar(const Options& Opts, unsigned Command, int (*Run)(const Options&)) {
  const char* Word = Command == CommandVar ? "var" : Command == CommandBoot ? "boot" : "vars";
  if (Opts.HaveEfivars) {
    return Usage("give --efivars DIR or --uboot-var FILE, not both", Word);
  }
  if (Opts.UbootVar.empty()) {
    return Usage("--uboot-var needs a file", Word);
  }
  const unsigned Subcommand = BootSubcommand(Opts, Command);
  // Change says the command is of the kind that alters variables; Writes, below, leaves out dry
  // runs. They part ways in the read, where a dry run too may start from a missing file.
  const bool Change = (Subcommand & CommandBootChanges) != 0 || Command == CommandVarsRm;
  if (Command == CommandBoot && !Opts.Operands.empty() && Subcommand == 0) {
    return Usage("give either --uboot-var FILE or FILE, not both", Word);
  }
  if (Command == CommandVar && !Opts.Operands.empty() && Opts.Operands[0].find('/') != std::string::npos) {
    return Usage("with --uboot-var FILE, var takes a variable's NAME, not a file", Word);
  }
  const bool Writes = Change && !Opts.DryRun;
  // One writer of the file at a time: its folder is locked as a variables folder is,
  // from before the file is read until it is replaced.
  FolderLock Lock;
  std::string LockError;
  size_t Slash = Opts.UbootVar.rfind('/');
  if (Writes && !Lock.Take(Slash == std::string::npos ? "."
                           : Slash == 0               ? "/"
                                                      : Opts.UbootVar.substr(0, Slash),
                           10, &LockError)) {
    Complain(LockError);
    return ExitRejected;
  }

  UbootVarFile File;
  bool Missing = false;
  std::string Error;
  struct stat Info;
  // The new file is renamed over the path: a link there would be replaced, not followed.
  if (Writes && lstat(Opts.UbootVar.c_str(), &Info) == 0 && S_ISLNK(Info.st_mode)) {
    Complain(Opts.UbootVar + ": a symbolic link, not a regular file: nothing was changed");
    return ExitRejected;
  }
  // Passing Change lets a changing command start from no variables when the file does not exist,
  // while a reading command reports the missing file.
  if (!ReadUbootVarFile(Opts.UbootVar, Change, &File, &Missing, &Error)) {
    Complain(Error);
    return ExitRejected;
  }

  // Declared before the folder is made, so each return from here on cleans up, and after Lock, so
  // the folder is gone before the lock is released.
  Scratch Private;
  std::string Base = Environment("TMPDIR");
  // A relative TMPDIR is ignored in favour of /tmp, which keeps the folder's path absolute.
  std::string Template = (Base.empty() || Base[0] != '/' ? std::string("/tmp") : Base) + "/devpath-uboot-var.XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable buffer with its own NUL.
  std::vector<char> Name(Template.begin(), Template.end());
  Name.push_back('\0');
  if (mkdtemp(Name.data()) == nullptr) {
    Complain(Template + ": " + std::strerror(errno));
    return ExitRejected;
  }
  Private.Folder = Name.data();
  // Each variable a file can carry, by its file's name.
  std::map<std::string, size_t> Shown;
  size_t Hidden = 0;
  for (size_t I = 0; I < File.Variables.size(); I++) {
    const UbootVariable& Variable = File.Variables[I];
    std::string FileName;
    if (!FileNameOf(Variable, &FileName)) {
      // A hidden variable gets no file and no place in Shown; the write-back recognises it by the
      // same FileNameOf test and keeps it.
      Hidden++;
      continue;
    }
    // An efivarfs file is a 4-byte little-endian attribute word and then the data: attributes 7
    // give 07 00 00 00.
    std::vector<uint8_t> Bytes(4);
    for (int B = 0; B < 4; B++) {
      Bytes[B] = (uint8_t)(Variable.Attributes >> (8 * B));
    }
    Bytes.insert(Bytes.end(), Variable.Data.begin(), Variable.Data.end());
    if (!WriteWhole(Private.Folder + "/" + FileName, Bytes, false, &Error)) {
      Complain(Error);
      return ExitRejected;
    }
    // The index leads back to the original entry, whose position, time and raw bytes the folder
    // cannot hold.
    Shown[FileName] = I;
  }

  // vars claims every variable and their total: say what it cannot show.
  if ((Command == CommandVars || Command == CommandVarsRm) && Hidden != 0) {
    Complain(
        Format("note: %zu of %s's variables have a name no efivarfs file name can hold (a '/', a control "
               "character, a lone surrogate or over 255 bytes): not listed nor counted, and kept as they are",
               Hidden, EscapeForTerminal(Opts.UbootVar).c_str()));
  }
  // The command gets a copy of the options aimed at the scratch folder; Opts keeps the real path
  // for the backup and the write-back.
  Options Inner = Opts;
  Inner.HaveUbootVar = false;
  Inner.Efivars = Private.Folder;
  Inner.Store = "U-Boot's variable file " + Opts.UbootVar;
  std::string Backup;
  bool CopiedOld = false;
  if (Writes) {
    // The old file is copied before anything can change: a failed copy changes nothing.
    ApplySettings Settings;
    Settings.Backup = Opts.Backup;
    Settings.Home = Environment("HOME");
    Settings.StateHome = Environment("XDG_STATE_HOME");
    if (!MakeBackupFolder(Settings, &Backup, &Error)) {
      Complain("backup: " + Error);
      Complain(Opts.UbootVar + ": nothing was changed");
      return ExitRejected;
    }
    // With no old file there is nothing to copy, but the folder is still made and handed to the
    // command.
    if (!Missing) {
      std::string Old;
      // The file is read again as plain bytes instead of being encoded from File, so the backup is
      // an exact copy. The lock has been held since before the first read.
      if (!ReadRegularFile(Opts.UbootVar, MaxVariableSize, Links::Follow, &Old, &Error) ||
          !WriteWhole(Backup + "/" + UbootVarBackupName, std::vector<uint8_t>(Old.begin(), Old.end()), true, &Error)) {
        Complain("backup: " + Error);
        Complain(Opts.UbootVar + ": nothing was changed");
        return ExitRejected;
      }
      CopiedOld = true;
    }
    Inner.BackupFolder = Backup;
  }

  // With --json the command's object waits for the file: a failure to write it back is
  // the object given instead.
  struct Release {
    bool Json;
    // Runs on every return below, so held output is released even when the command itself fails.
    // Failed clears Json first when it has put its own object in place of that output.
    ~Release() {
      if (Json) {
        ReleaseOutput();
      }
    }
  } Held = {Writes && Opts.Json};
  if (Held.Json) {
    HoldOutput();
  }
  // Marks where the complaints of this run begin: with 1 before and 3 at a failure, the error
  // object lists the last 2.
  size_t Before = Complaints().size();
  int Exit = Run(Inner);
  if (!Writes) {
    return Exit;
  }
  // For failures after the command succeeded: its held output claims a change that did not reach
  // the file, so it is dropped and an error object written instead. Without --json this just hands
  // Status back.
  auto Failed = [&](int Status, const std::string& Cause) {
    if (Held.Json) {
      DropOutput();
      Held.Json = false;
      std::vector<std::string> Messages(Complaints().begin() + (long)std::min(Before, Complaints().size()),
                                        Complaints().end());
      WriteOut(
          ErrorJson(std::string(Word) + (Subcommand != 0 || Command == CommandVarsRm ? " " + Opts.Operands[0] : ""),
                    Status, Cause, Messages));
    }
    return Status;
  };
  auto DropBackup = [&]() {
    // Removes the copy made above and nothing else; files the command put in the folder make rmdir
    // fail, and the folder stays.
    if (CopiedOld) {
      unlink((Backup + "/" + UbootVarBackupName).c_str());
    }
    rmdir(Backup.c_str());  // only when the command left it empty
  };
  // The command's own status and output stand here, so this returns Exit directly rather than
  // through Failed.
  if (Exit != ExitOk) {
    DropBackup();
    Complain(Opts.UbootVar + ": nothing was changed");
    return Exit;
  }

  // The folder as the command left it, back into the file's entries.
  UbootVarFile Changed;
  std::memcpy(Changed.Reserved, File.Reserved, sizeof(File.Reserved));
  std::vector<bool> Seen(File.Variables.size(), false);
  std::vector<UbootVariable> Added;
  bool Different = false;
  std::vector<std::string> Names = FolderNames(Private.Folder, &Error);
  // Must come before the comparison: with an empty list of names, every shown variable would look
  // deleted.
  if (!Error.empty()) {
    Complain(Error);
    DropBackup();
    Complain(Opts.UbootVar + ": nothing was changed");
    return Failed(ExitRejected, Error);
  }
  // The folder's current contents by index into File.Variables; a shown variable with no entry
  // here was deleted.
  std::map<size_t, std::vector<uint8_t>> Now;
  for (const std::string& FileName : Names) {
    std::string Bytes;
    // Cleared so that a file that reads well but is too short gets its own message. The 4-byte
    // minimum is what lets both attribute words below be read without a further check.
    Error.clear();
    if (!ReadRegularFile(Private.Folder + "/" + FileName, MaxVariableSize, Links::Refuse, &Bytes, &Error) ||
        Bytes.size() < 4) {
      std::string Cause = Error.empty() ? FileName + ": shorter than its attribute word" : Error;
      Complain(Cause);
      DropBackup();
      Complain(Opts.UbootVar + ": nothing was changed");
      return Failed(ExitRejected, Cause);
    }
    auto Known = Shown.find(FileName);
    if (Known != Shown.end()) {
      Now[Known->second].assign(Bytes.begin(), Bytes.end());
      continue;
    }
    UbootVariable New;
    size_t BadOffset = 0;
    // The name is split from the end, so it may hold dashes itself: 36 characters of GUID, the
    // dash 37th from the end and at least one character of name make 38. A 45-character file name
    // has its dash at index 8.
    if (FileName.size() < 38 || FileName[FileName.size() - 37] != '-' ||
        !GuidFromText(FileName.substr(FileName.size() - 36), New.Guid) ||
        !Utf8ToUtf16(FileName.substr(0, FileName.size() - 37), &New.Name, &BadOffset) || New.Name.empty()) {
      Complain(FileName + ": not a variable's NAME-GUID");
      DropBackup();
      Complain(Opts.UbootVar + ": nothing was changed");
      return Failed(ExitRejected, FileName + ": not a variable's NAME-GUID");
    }
    // The casts through uint8_t matter because char may be signed, and a byte such as 0x80 would
    // otherwise extend into the upper bits. Time stays 0 and Raw empty, so the entry is laid out
    // afresh.
    New.Attributes = (uint32_t)(uint8_t)Bytes[0] | (uint32_t)(uint8_t)Bytes[1] << 8 |
                     (uint32_t)(uint8_t)Bytes[2] << 16 | (uint32_t)(uint8_t)Bytes[3] << 24;
    New.Data.assign(Bytes.begin() + 4, Bytes.end());
    Added.push_back(std::move(New));
    Different = true;
  }
  // Walks the original entries in their order, so survivors keep their relative places in the
  // file.
  for (size_t I = 0; I < File.Variables.size(); I++) {
    UbootVariable Variable = File.Variables[I];
    std::string FileName;
    if (FileNameOf(Variable, &FileName)) {
      auto Found = Now.find(I);
      if (Found == Now.end()) {
        Different = true;  // deleted
        continue;
      }
      const std::vector<uint8_t>& Bytes = Found->second;
      uint32_t Attributes =
          (uint32_t)Bytes[0] | (uint32_t)Bytes[1] << 8 | (uint32_t)Bytes[2] << 16 | (uint32_t)Bytes[3] << 24;
      // Contents are compared, so a variable rewritten with the same value keeps its raw bytes and
      // does not count as a change. The four-iterator std::equal also tells different lengths
      // apart.
      if (Attributes != Variable.Attributes ||
          !std::equal(Bytes.begin() + 4, Bytes.end(), Variable.Data.begin(), Variable.Data.end())) {
        Variable.Attributes = Attributes;
        Variable.Data.assign(Bytes.begin() + 4, Bytes.end());
        // Without this EncodeUbootVarFile would write the old bytes back and the change would
        // vanish. Time is left as it was read.
        Variable.Raw.clear();
        Different = true;
      }
    }
    Changed.Variables.push_back(std::move(Variable));
  }
  for (UbootVariable& New : Added) {
    Changed.Variables.push_back(std::move(New));
  }
  // Nothing differs, so the file is not rewritten and the backup copy is not needed.
  if (!Different) {
    DropBackup();
    return ExitOk;
  }
  std::vector<uint8_t> Bytes = EncodeUbootVarFile(Changed);
  errno = 0;  // a refusal that is no failed call keeps status 1
  if (!ReplaceFile(Opts.UbootVar, Bytes, &Error)) {
    // Saved at once, because Complain may make calls that change errno, and both the advice and
    // the exit status depend on it.
    int Code = errno;
    Complain(Error);
    // The file's own folder, on the EFI system partition, is what is full or read-only.
    std::string Advice = Code == ENOSPC ? "no space left on the file system of " + Opts.UbootVar +
                                              " (the EFI system partition): the new file was not written"
                                        : WriteFailureAdvice(Code,
                                                             Slash == std::string::npos ? "."
                                                             : Slash == 0               ? "/"
                                                                          : Opts.UbootVar.substr(0, Slash),
                                                             false);
    if (!Advice.empty()) {
      Complain(Advice);
    }
    return Failed(WriteFailureExit(Code), Error);
  }
  // The count is of the whole new file, hidden variables included, so it can exceed what a listing
  // shows.
  Complain(Format("wrote %s: %zu variables, %zu bytes", Opts.UbootVar.c_str(), Changed.Variables.size(), Bytes.size()) +
           (CopiedOld ? "; the old file is " + Backup + "/" + UbootVarBackupName : ""));
  return ExitOk;
}
