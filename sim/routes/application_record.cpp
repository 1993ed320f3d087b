/*
 * Converts an application to the JSON shape its routes answer with. Absent optional texts become
 * JSON null, so all six members are always present.
 */
#include "routes/application_record.hpp"

namespace gscope::standin {

namespace {

json optional_text(const std::optional<std::string>& text) {
  return text ? json(*text) : json(nullptr);
}

}  // namespace

// updated_at is passed through unchanged.
json application_record(const application& a) {
  return json{{"kind", a.kind},
              {"status", a.status},
              {"reason", optional_text(a.reason)},
              {"materialUrl", optional_text(a.material_url)},
              {"reviewComment", optional_text(a.review_comment)},
              {"updatedAt", a.updated_at}};
}

}  // namespace gscope::standin
