#pragma once
// `zentrova --verify-capacity DEVICE`: asks for consent, puts right what an
// interrupted run left, runs the capacity probe and reports it.
//
// Exit codes: 0 the disk holds what it claims; 2 bad options, a disk that
// may not be written (mounted, internal, no permission) or no consent; 4
// the disk is counterfeit or damaged; 5 the verification could not finish,
// or the blocks it wrote are not all proven back (the journal stays, and
// the next run on the disk restores from it first).

#include <istream>
#include <ostream>

#include "app/messages.h"
#include "app/options.h"
#include "app/startup.h"

namespace zentrova::app {

inline constexpr int kExitNotGenuine = 4;
inline constexpr int kExitUnfinished = 5;

// `in`: where a typed answer comes from (a terminal), or nullptr when
// there is none and only --yes gives consent.
int VerifyCapacity(const Options& options, Startup& startup, std::istream* in, std::ostream& out,
                   std::ostream& err, Messages& messages);

}  // namespace zentrova::app
