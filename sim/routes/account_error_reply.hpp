#pragma once
#include "accounts/account_error.hpp"
#include "net/reply.hpp"

namespace gscope::standin {

// The platform's envelope for a refused account operation: its code, HTTP status and message.
// The HTTP status is never 429, since a client reads 429 as throttling whatever the code says.
reply account_refusal(account_error error);

}  // namespace gscope::standin
