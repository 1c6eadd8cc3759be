#include "core/switches.h"

namespace zentrova::core {

void Switches::Select(Category c) {
  if (c.index >= selected_.size()) selected_.resize(c.index + 1, false);
  selected_[c.index] = true;
}

bool Switches::Selected(Category c) const {
  return c.index < selected_.size() && selected_[c.index];
}

}  // namespace zentrova::core
