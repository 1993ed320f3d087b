// The content-security policy every page of the application is served with.
#pragma once

#include <string>
#include <vector>

namespace gscope {

// `bridge_origins` are the origins of the command bridge's own transport (browser mode's
// loopback WebSocket); the desktop window's bridge needs none.
std::string content_security_policy(const std::vector<std::string>& bridge_origins);

}  // namespace gscope
