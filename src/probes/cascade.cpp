#include "probes/cascade.h"

#include <array>

#include "probes/probes.h"

namespace zentrova::probes {

namespace {

using Probe = void (*)(ProbeContext&);

// The probes in the order they are tried.
constexpr std::array kCascade = {
    &ProbePhison,
    &ProbeSmi,
};

}  // namespace

void RunControllerProbes(core::CoreState& state, platform::SystemInfo& clock,
                         core::Transport& transport) {
  ProbeContext ctx(state, clock, transport);
  transport.Fill(0);
  if (transport.handle() == platform::kInvalidHandle) {
    state.diagnostics.Write("Failed to get a handle\n");
  }
  transport.scsi().SetUp();
  for (std::size_t i = 0; i < kCascade.size(); ++i) {
    if (i > 0 && ctx.found()) return;
    kCascade[i](ctx);
  }
}

}  // namespace zentrova::probes
