#pragma once
// The controller probes, one per maker, in the cascade's order. Each sends
// its maker's vendor commands, writes its fields, posts its findings and
// sets the found flag when it recognises its controller.

#include "probes/probe_context.h"

namespace zentrova::probes {

void ProbePhison(ProbeContext& ctx);
void ProbeSmi(ProbeContext& ctx);
void ProbeUsbest(ProbeContext& ctx);
void ProbeIte(ProbeContext& ctx);
void ProbeSss(ProbeContext& ctx);
void ProbeChipsbank(ProbeContext& ctx);
void ProbeAlcorMp(ProbeContext& ctx);
void ProbeSkymedi(ProbeContext& ctx);
void ProbeSkymediUsb3(ProbeContext& ctx);
void ProbeICreate(ProbeContext& ctx);
void ProbeDm8261(ProbeContext& ctx);
void ProbeMicov(ProbeContext& ctx);
void ProbeInnostor(ProbeContext& ctx);

// After an Innostor identification: every row of the same device (same
// serial number, same controller vendor) receives this row's model, flash
// ID, firmware and counts.
void ShareInnostorResults(ProbeContext& ctx);

}  // namespace zentrova::probes
