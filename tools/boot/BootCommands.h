// The boot and var commands of the tool, run on the options as read.
#pragma once

#include "tools/boot/CommandLine.h"

int RunBoot(const Options& Opts);
int RunVar(const Options& Opts);

// How long a write command waits for another's lock: DEVPATH_LOCK_WAIT seconds, 10
// by default.
unsigned LockWaitSeconds();
