// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Child processes through fork and execve: no shell sees the arguments.
#include "platform/ChildProcess.h"

// Starts the command. The child is in a process group of its own and is
// killed with its group when this process ends (even by a crash), so no
// simulator outlives the program.
ChildStart StartLinuxChildProcess(const ChildCommand& command);
