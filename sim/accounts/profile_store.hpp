#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "store/database.hpp"

namespace gscope::standin {

// What registration records beside the account itself: the person's birth date and region,
// when the terms were accepted, and where the sign-up came from.
struct account_profile {
  std::int64_t account_id = 0;
  std::string birth_date;              // YYYY-MM-DD
  std::string residence_region;        // HK, MO, TW or OTHER
  std::int64_t terms_accepted_at = 0;  // ms since the epoch
  std::optional<std::string> utm_source;
  std::optional<std::string> utm_medium;
  std::optional<std::string> utm_campaign;
};

class profile_store {
 public:
  explicit profile_store(database& db);

  void put(const account_profile& p);

 private:
  database& db_;
};

}  // namespace gscope::standin
