// The path commands of the tool, run on the options as read.
#pragma once

#include "tools/boot/CommandLine.h"

int RunParse(const Options& Opts);
int RunPrint(const Options& Opts);
int RunExplain(const Options& Opts);
int RunCanon(const Options& Opts);
