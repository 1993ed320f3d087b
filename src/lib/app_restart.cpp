#include "app_restart.hpp"

#include <spawn.h>

#include "executable_path.hpp"

extern char** environ;

namespace gscope {
namespace {

// Starts `program` with no arguments in its own session and does not wait for it: it must
// outlive this process. A failure is ignored, as the restart exits either way.
void start_detached(const std::string& program) {
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return;
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t child = 0;
  posix_spawn(&child, program.c_str(), nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
}

}  // namespace

void restart_application(ShellControl& shell) { restart_application(shell, executable_path()); }

void restart_application(ShellControl& shell, const std::optional<std::filesystem::path>& program) {
  shell.release_single_instance();
  if (program) start_detached(program->native());
  shell.exit(0);
}

CommandSpec app_restart_command(ShellControl& shell) {
  return {"app_restart", {}, Execution::Inline, [&shell](const json&) -> json {
            // A shell that would come back in another mode (browser mode restarted without its
            // arguments is the desktop window) says so instead of ending.
            if (auto refusal = shell.restart_refusal()) throw CommandError(*refusal);
            restart_application(shell);
            return nullptr;
          }};
}

}  // namespace gscope
