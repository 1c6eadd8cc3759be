#pragma once
// The data direction of a pass-through request, as every backend, the
// machine file and the command trace name it.

#include <string_view>

namespace zentrova::platform {

enum class Direction { kIn, kOut, kNone };

// "in", "out" or "none": the text of the trace and of machine files.
std::string_view DirectionText(Direction direction);

}  // namespace zentrova::platform
