// Where the platform lives: the API base in force and the addresses derived from it.
#pragma once

#include <string>
#include <string_view>

#include "command.hpp"

namespace gscope {

struct Endpoints {
  std::string api_base;
  std::string ws_base;
  std::string agent_base;
};

// GSCOPE_API_BASE when it is set and valid UTF-8 (verbatim, even empty), else the built-in
// base. Read afresh on every call so a changed environment takes effect at once.
std::string api_base();

// The WebSocket root derived from an API base: same host part, "wss" only for an exact
// "https" scheme, the built-in web host when the base has no "://".
std::string ws_base_for(std::string_view api_base);

// "scheme://host[:port]" of an http or https address (lower-case scheme), else empty.
std::string server_root_of(std::string_view base);

// The cloud agent's base, without a trailing "/": the server root of GSCOPE_API_BASE when
// that is an http(s) address, so that a stand-in serves as the agent too; else the built-in
// agent address.
std::string agent_base();

Endpoints current_endpoints();

CommandSpec get_endpoints_command();

}  // namespace gscope
