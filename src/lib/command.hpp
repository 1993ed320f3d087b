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
  using std::runtime_error::runtime_error;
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
enum class Execution { Inline, Background };

using CommandHandler = std::function<json(const json& args)>;

struct CommandSpec {
  std::string name;
  std::vector<ArgSpec> args;
  Execution execution;
  CommandHandler handler;
};

}  // namespace gscope
