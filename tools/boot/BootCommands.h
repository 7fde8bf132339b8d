// The boot and var commands of the tool, run on the options as read.
#pragma once

#include "tools/boot/CommandLine.h"

int RunBoot(const Options& Opts);
int RunVar(const Options& Opts);
