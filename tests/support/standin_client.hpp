#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "support/standin_process.hpp"

namespace gscope::test {

// One HTTP/1.1 exchange with the stand-in over loopback, for tests of its platform API.
struct http_reply {
  unsigned status = 0;
  std::vector<std::pair<std::string, std::string>> fields;  // as received, in order
  std::string body;

  nlohmann::json json() const { return nlohmann::json::parse(body); }
  // The first field of that name (any letter case), or "".
  std::string field(const std::string& name) const;
};

using header_list = std::vector<std::pair<std::string, std::string>>;

// Sends method path (below the API base, e.g. "/users/me") with the body and headers.
http_reply call_api(const standin_process& s, const std::string& method, const std::string& path,
                    const std::string& body = "", const header_list& headers = {});

inline header_list bearer(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

// POST with a JSON body, optionally signed in.
http_reply post_json(const standin_process& s, const std::string& path, const nlohmann::json& body,
                     const std::string& token = "");
http_reply get_signed_in(const standin_process& s, const std::string& path, const std::string& token);

// Signs in and returns the data of the reply; fails the current test when sign-in fails.
nlohmann::json sign_in(const standin_process& s, const std::string& account, const std::string& password);

}  // namespace gscope::test
