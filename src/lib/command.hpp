// What a host command is: a name, the arguments it requires, how it runs and its handler.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace gscope {

// Ordered, so that records whose key order is part of their contract keep it on the wire.
using json = nlohmann::ordered_json;

// The one way a command fails: its error text, which crosses the bridge unchanged.
struct CommandError : std::runtime_error {
  explicit CommandError(const std::string& text) : std::runtime_error(text), text_(text) {}
  // The whole text; what() ends at the first U+0000, which a name from outside may hold.
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

enum class ArgType {
  Text,          // a JSON string
  OptionalText,  // a JSON string, null or absent (absent reads as null)
  Boolean,
  UnsignedInt32,
};

struct ArgSpec {
  std::string key;
  ArgType type;
};

// Inline commands run on the shell's event thread; background ones on the thread pool.
// Long ones wait minutes on a remote service (a model writing an article) and run on a pool
// of their own, so that however many are in flight they never hold the threads the
// platform's calls are answered on.
enum class Execution { Inline, Background, Long };

using CommandHandler = std::function<json(const json& args)>;

struct CommandSpec {
  std::string name;
  std::vector<ArgSpec> args;
  Execution execution;
  CommandHandler handler;
};

}  // namespace gscope
