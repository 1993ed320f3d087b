// The platform's update server: {root}/update/assistant-cn/ serves manifest.json, policy.json
// and the packages from the folder given with --update-dir (tests and demos write and sign
// them there). Without that folder the manifest offers nothing newer than 0.6.0. With
// --test-routes, POST {api}/__test/update/serving scripts how packages are sent: without a
// length, slowly, or with one byte altered.
#pragma once

#include "net/router.hpp"
#include "standin_options.hpp"

namespace gscope::standin {

void add_update_routes(router& routes, const standin_options& options);

}  // namespace gscope::standin
