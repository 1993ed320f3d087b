#pragma once
#include "accounts/account_store.hpp"
#include "net/reply.hpp"

namespace gscope::standin {

struct shared_state;

// The user record of GET /users/me:
// {id, username, nickname, email, clientRole, certLevel, avatarUrl}
json user_record(const account& a, const shared_state& state);

// The public address of an avatar image.
std::string avatar_url(const shared_state& state, std::string_view avatar_id);

}  // namespace gscope::standin
