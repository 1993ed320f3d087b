// The stand-in's model service (/v1/chat/completions in the OpenAI form) and cloud agent
// (/templates, /generate), with their test controls under the API base.
#pragma once
#include <memory>
#include <optional>

#include "agent/agent_desk.hpp"
#include "net/router.hpp"

namespace gscope::standin {

// What the request log keeps of a body: the JSON object, else the text; a body above 256 KiB
// only by its size, so the log stays small.
json recorded_body(const request& req, const std::optional<json>& parsed);

void add_chat_routes(router& routes, std::shared_ptr<agent_desk> desk);
void add_cloud_agent_routes(router& routes, std::shared_ptr<agent_desk> desk);
void add_agent_test_routes(router& routes, std::shared_ptr<agent_desk> desk);

}  // namespace gscope::standin
