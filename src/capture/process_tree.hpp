// Whether a process belongs to a window's program: the program itself or one of its
// descendants (browsers and many players make their sound in a child process).
#pragma once

#include <sys/types.h>

namespace gscope::capture {

bool in_process_tree(pid_t candidate, pid_t root);

}  // namespace gscope::capture
