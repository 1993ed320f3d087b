// Where updates come from: the update base on the platform server (a build setting), or,
// when GSCOPE_API_BASE points the application at another platform server (the stand-in in
// tests and demos), the same path on that server's root. The trusted signing key is a build
// setting only: nothing downloaded and no environment variable can change it.
#pragma once

#include <string>
#include <string_view>

namespace gscope::update {

// {server root}/update/assistant-cn without a trailing "/".
std::string update_base();

// The update base for an API base: its scheme and host part with the update path, or the
// built-in base when `api_base` names no server.
std::string update_base_for(std::string_view api_base, std::string_view builtin);

// The manifest's key for the packages this build can run, e.g. "linux-x86_64".
std::string_view platform_key();

}  // namespace gscope::update
