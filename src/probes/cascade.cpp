/*
 * Runs each maker's probe on one drive through one shared ProbeContext, stopping once a probe has
 * marked its controller found. Afterwards, if a probe asked for sharing, its results are copied to
 * the device's other rows.
 */
#include "probes/cascade.h"

#include "probes/innostor_sharing.h"
#include "probes/makers.h"

namespace zentrova::probes {

namespace {

// The makers' probes in the table's order, until one recognises its
// controller.
void RunUntilFound(ProbeContext& ctx) {
  const std::span<const Maker> makers = Makers();
  for (std::size_t i = 0; i < makers.size(); ++i) {
    // The first probe always runs; from the second on, the loop stops as soon as an earlier probe
    // has set the found flag.
    if (i > 0 && ctx.found()) return;
    ctx.SetCategory(MakerCategory(i));
    makers[i].probe(ctx);
  }
}

}  // namespace

void RunControllerProbes(core::CoreState& state, platform::SystemInfo& clock,
                         core::Transport& transport, const ImageSet& images) {
  ProbeContext ctx(state, clock, transport, images);
  transport.Fill(0);
  // A missing handle is only written to the diagnostics; setup and the probes still run.
  if (transport.handle() == platform::kInvalidHandle) {
    state.diagnostics.Write("Failed to get a handle\n");
  }
  transport.scsi().SetUp();
  RunUntilFound(ctx);
  if (ctx.shareResults()) ShareInnostorResults(ctx);
}

}  // namespace zentrova::probes
