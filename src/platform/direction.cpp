/*
 * Maps a pass-through direction to its trace and machine-file word.
 */
#include "platform/direction.h"

namespace zentrova::platform {

// kNone, and any value outside the three enumerators, falls through the switch to "none".
std::string_view DirectionText(Direction direction) {
  switch (direction) {
    case Direction::kIn:
      return "in";
    case Direction::kOut:
      return "out";
    case Direction::kNone:
      break;
  }
  return "none";
}

}  // namespace zentrova::platform
