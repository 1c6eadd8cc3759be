#pragma once
// The process-wide state: everything the system keeps for the life of the
// process, in one object. The application owns one; each test makes its
// own, so two tests never share state.

#include "core/core_state.h"
#include "probes/program_images.h"

namespace zentrova::ui {

struct AppState {
  core::CoreState core;
  // The controller program images the user supplied (--images).
  probes::ImageSet images;
};

}  // namespace zentrova::ui
