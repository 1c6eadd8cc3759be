#include "probes/cascade.h"

#include <array>

#include "probes/probes.h"

namespace zentrova::probes {

namespace {

using Probe = void (*)(ProbeContext&);

// The probes in the order they are tried.
constexpr std::array kCascade = {
    &ProbePhison,    &ProbeSmi,     &ProbeUsbest,   &ProbeIte,         &ProbeSss,
    &ProbeChipsbank, &ProbeAlcorMp, &ProbeSkymedi,  &ProbeSkymediUsb3, &ProbeICreate,
    &ProbeDm8261,    &ProbeMicov,   &ProbeInnostor,
};

void RunUntilFound(ProbeContext& ctx) {
  for (std::size_t i = 0; i < kCascade.size(); ++i) {
    if (i > 0 && ctx.found()) return;
    kCascade[i](ctx);
  }
}

}  // namespace

void RunControllerProbes(core::CoreState& state, platform::SystemInfo& clock,
                         core::Transport& transport, const ImageSet& images) {
  ProbeContext ctx(state, clock, transport, images);
  transport.Fill(0);
  if (transport.handle() == platform::kInvalidHandle) {
    state.diagnostics.Write("Failed to get a handle\n");
  }
  transport.scsi().SetUp();
  RunUntilFound(ctx);
  if (ctx.shareResults()) ShareInnostorResults(ctx);
}

}  // namespace zentrova::probes
