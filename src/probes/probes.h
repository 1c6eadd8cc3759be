#pragma once
// The controller probes, one per maker, in the cascade's order. Each sends
// its maker's vendor commands, writes its fields, posts its findings and
// sets the found flag when it recognises its controller.

#include "probes/probe_context.h"

namespace zentrova::probes {

void ProbePhison(ProbeContext& ctx);
void ProbeSmi(ProbeContext& ctx);

}  // namespace zentrova::probes
