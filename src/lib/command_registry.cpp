/*
 * Holds commands by name and checks a call's arguments before its handler runs. resolve walks the
 * command's declared arguments in order and throws on the first one that is missing or mistyped.
 * Arguments the command does not declare are never looked at.
 */
#include "command_registry.hpp"

#include <limits>

namespace gscope {
namespace {

bool matches(ArgType type, const json& value) {
  switch (type) {
    case ArgType::Text:
      return value.is_string();
    case ArgType::OptionalText:
      return value.is_string() || value.is_null();
    case ArgType::Boolean:
      return value.is_boolean();
    case ArgType::UnsignedInt32:
      // nlohmann stores non-negative integer literals as unsigned, so negatives and floats such as
      // 5.0 fail; 4294967296 fails the bound.
      return value.is_number_unsigned() && value.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max();
  }
  return false;
}

}  // namespace

void CommandRegistry::add(CommandSpec spec) {
  auto name = spec.name;
  // The name is copied before the spec is moved, since the move empties spec.name; adding an
  // existing name replaces the earlier command.
  commands_.insert_or_assign(std::move(name), std::move(spec));
}

const CommandSpec& CommandRegistry::resolve(std::string_view name, const json& args) const {
  auto found = commands_.find(name);
  if (found == commands_.end()) {
    throw CommandError("unknown command `" + std::string(name) + "`");
  }
  const CommandSpec& spec = found->second;
  if (!args.is_object()) {
    throw CommandError("invalid arguments for command `" + spec.name + "`: expected an object");
  }
  for (const ArgSpec& arg : spec.args) {
    auto value = args.find(arg.key);
    // An absent OptionalText is accepted; one that is present must still be a string or null.
    if (value == args.end() && arg.type == ArgType::OptionalText) continue;
    if (value == args.end()) {
      throw CommandError("missing argument `" + arg.key + "` for command `" + spec.name + "`");
    }
    if (!matches(arg.type, *value)) {
      throw CommandError("invalid type for argument `" + arg.key + "` of command `" + spec.name + "`");
    }
  }
  return spec;
}

}  // namespace gscope
