#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/database.hpp"

namespace gscope::standin {

// The two reviewed requests a user can file: to stream as a host, and to be a certified expert.
inline constexpr std::string_view application_host = "HOST";
inline constexpr std::string_view application_expert = "EXPERT";

struct application {
  std::int64_t account_id = 0;
  std::string kind;    // HOST or EXPERT
  std::string status;  // PENDING, RESUBMITTED, REJECTED or APPROVED
  std::optional<std::string> reason;
  std::optional<std::string> material_url;
  std::optional<std::string> review_comment;
  std::int64_t updated_at = 0;  // ms since the epoch
};

class application_store {
 public:
  explicit application_store(database& db);

  // Inserts or replaces the account's application of that kind; updated_at is set here.
  void put(const application& a);
  std::optional<application> find(std::int64_t account_id, std::string_view kind) const;
  void remove(std::int64_t account_id, std::string_view kind);

 private:
  database& db_;
};

}  // namespace gscope::standin
