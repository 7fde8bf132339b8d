// devpath vars: the store's variables and space, and vars rm.
#pragma once

#include "tools/boot/CommandLine.h"

int RunVars(const Options& Opts);
