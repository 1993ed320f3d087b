#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/database.hpp"

namespace gscope::standin {

struct avatar_image {
  std::string media_type;  // image/png or image/jpeg, checked against the bytes on upload
  std::string bytes;
};

// One avatar image per account, kept in the database and addressed by a random id that is
// also the last part of its public URL.
class avatar_store {
 public:
  explicit avatar_store(database& db);

  // Stores the image as the account's avatar, replacing its previous one; returns the new id.
  std::string replace(std::int64_t account_id, const avatar_image& image);
  std::optional<std::string> id_for_account(std::int64_t account_id) const;
  std::optional<avatar_image> find(std::string_view id) const;

 private:
  database& db_;
};

}  // namespace gscope::standin
