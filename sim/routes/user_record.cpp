/*
 * Builds the JSON record for an account. The numeric id becomes a string, and a missing email or
 * avatar becomes null.
 */
#include "routes/user_record.hpp"

#include "net/shared_state.hpp"
#include "routes/routes.hpp"

namespace gscope::standin {

std::string avatar_url(const shared_state& state, std::string_view avatar_id) {
  return state.public_base() + api_path("/avatars/") + std::string(avatar_id);
}

json user_record(const account& a, const shared_state& state) {
  // An account with no avatar still gets an avatarUrl key, set to null.
  auto avatar = state.avatars.id_for_account(a.id);
  return json{{"id", std::to_string(a.id)},
              {"username", a.username},
              {"nickname", a.nickname},
              {"email", a.email ? json(*a.email) : json(nullptr)},
              {"clientRole", a.client_role},
              {"certLevel", a.cert_level},
              {"avatarUrl", avatar ? json(avatar_url(state, *avatar)) : json(nullptr)}};
}

}  // namespace gscope::standin
