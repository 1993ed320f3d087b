#pragma once
#include "accounts/application_store.hpp"
#include "net/reply.hpp"

namespace gscope::standin {

// An application as GET /users/me/host-apply and /users/me/expert-apply answer it:
// {kind, status, reason, materialUrl, reviewComment, updatedAt (ms since the epoch)}.
json application_record(const application& a);

}  // namespace gscope::standin
