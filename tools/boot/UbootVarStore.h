// The boot and var commands on U-Boot's variable file (--uboot-var FILE), as on an
// efivarfs folder.
#pragma once

#include "tools/boot/CommandLine.h"

// Runs Run (RunBoot, RunVar or RunVars, whose command is Command's bit) on the variables of
// Opts.UbootVar: each one, as efivarfs names and holds it, in a private folder the
// command reads and changes. After a command that changed something, FILE is replaced
// whole (a new file, synced, renamed over it), its old bytes copied into the backup
// folder first; unchanged variables keep their entries byte for byte, and entries
// whose name no file could carry are kept as they are. A failed command changes
// nothing in FILE.
int RunOnUbootVar(const Options& Opts, unsigned Command, int (*Run)(const Options&));
