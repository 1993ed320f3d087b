// The page's only road to the platform's REST API: the host performs the exchange and hands
// back status, body text and retry hint for every HTTP status, leaving envelope, retries and
// token refresh to the page.
#pragma once

#include "command.hpp"

namespace gscope {

// {method, path, body?, token?} -> {status, body, retryAfter}
json api_request(const json& args);

// {bytesBase64, filename, mime, token} -> {status, body, retryAfter: null}
json upload_avatar(const json& args);

CommandSpec api_request_command();
CommandSpec upload_avatar_command();

}  // namespace gscope
