// The table of host commands and the argument checks made before any handler runs.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "command.hpp"

namespace gscope {

class CommandRegistry {
 public:
  void add(CommandSpec spec);

  // The command named `name` when it exists and `args` satisfies its argument list;
  // otherwise throws CommandError with the refusal text. Unknown keys are ignored.
  const CommandSpec& resolve(std::string_view name, const json& args) const;

  // The command named `name`, or null; for callers that list or describe commands.
  const CommandSpec* find(std::string_view name) const {
    auto found = commands_.find(name);
    return found == commands_.end() ? nullptr : &found->second;
  }

  std::size_t size() const { return commands_.size(); }

 private:
  std::map<std::string, CommandSpec, std::less<>> commands_;
};

}  // namespace gscope
