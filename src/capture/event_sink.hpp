// Where a capture sends its events: the shell's emit, callable from any thread.
#pragma once

#include <functional>
#include <string_view>

#include "command.hpp"

namespace gscope::capture {

using EventSink = std::function<void(std::string_view event, const json& payload)>;

}  // namespace gscope::capture
