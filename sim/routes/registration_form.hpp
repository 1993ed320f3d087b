#pragma once
#include <optional>
#include <string>
#include <variant>

#include "net/reply.hpp"

namespace gscope::standin {

// The fields of the login view's register form, checked as the platform checks them.
struct registration_form {
  std::string username;
  std::string nickname;  // the user name when left blank
  std::string email;
  std::string email_code;
  std::string password;
  std::string birth_date;        // YYYY-MM-DD
  std::string residence_region;  // HK, MO, TW or OTHER
  std::optional<std::string> invite_code;
  std::optional<std::string> utm_source;
  std::optional<std::string> utm_medium;
  std::optional<std::string> utm_campaign;
};

// The form of a POST /auth/register body, or the refusal of its first unacceptable field.
std::variant<registration_form, reply> read_registration_form(const json& body);

// Passwords of every form: 6 to 64 characters.
bool is_acceptable_password(std::string_view password);

}  // namespace gscope::standin
