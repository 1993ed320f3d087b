// The application's own URI scheme: gscope://app/... serves the embedded page, with the
// content-security policy on every response.
#pragma once

#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

namespace gscope {

inline constexpr std::string_view app_scheme = "gscope";
inline constexpr std::string_view app_origin = "gscope://app";

// Registers the scheme on `context`; `policy` must outlive the context.
void register_app_scheme(WebKitWebContext* context, const std::string& policy);

bool is_app_uri(std::string_view uri);

}  // namespace gscope
