// Starts GOALSCOPE-CN in browser mode for a benchmark and stops it afterwards.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "unique_fd.hpp"

// Runs the program with `--serve`, learns its port and key from the first line it prints, and on
// destruction sends SIGTERM and waits for it to exit.
class BrowserModeHost {
 public:
  explicit BrowserModeHost(const std::string& program) {
    int out[2];
    // O_CLOEXEC keeps both pipe ends out of the exec'd program; `dup2` clears that flag on the new
    // descriptor, so the child's standard output stays open.
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    gscope::UniqueFd read_end(out[0]), write_end(out[1]);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::execl(program.c_str(), program.c_str(), "--serve", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // With the parent's write end closed, `fgets` reaches end of file if the child exits without
    // printing, instead of blocking.
    write_end.reset();
    // The stream owns the read end from here and closes it.
    std::unique_ptr<FILE, int (*)(FILE*)> stream(::fdopen(read_end.release(), "r"), &std::fclose);
    char line[512] = {};
    if (!stream || !std::fgets(line, sizeof line, stream.get())) throw std::runtime_error("the host printed nothing");
    std::string text(line);
    // serving http://127.0.0.1:{port}/?key={secret}
    auto colon = text.rfind(':');
    // `rfind` picks the colon before the port, not the one after "http"; `stoi` stops at the
    // following '/'.
    port_ = std::stoi(text.substr(colon + 1));
    // Everything after "key=" is the key; the trailing newline is stripped next.
    key_ = text.substr(text.find("key=") + 4);
    while (!key_.empty() && (key_.back() == '\n' || key_.back() == '\r')) key_.pop_back();
  }
  ~BrowserModeHost() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  int port() const { return port_; }
  const std::string& key() const { return key_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string key_;
};
