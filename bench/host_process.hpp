// Starts GOALSCOPE-CN in browser mode for a benchmark and stops it afterwards.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

class BrowserModeHost {
 public:
  explicit BrowserModeHost(const std::string& program) {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::execl(program.c_str(), program.c_str(), "--serve", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    FILE* stream = ::fdopen(out[0], "r");
    char line[512] = {};
    if (!std::fgets(line, sizeof line, stream)) throw std::runtime_error("the host printed nothing");
    std::string text(line);
    // serving http://127.0.0.1:{port}/?key={secret}
    auto colon = text.rfind(':');
    port_ = std::stoi(text.substr(colon + 1));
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
