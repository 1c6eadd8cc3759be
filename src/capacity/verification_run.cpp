/*
 * Recovers a pending journal first, through a counted view of the device, and starts the probe
 * only when that recovery did not end unproven.
 */
#include "capacity/verification_run.h"

#include <random>

namespace zentrova::capacity {

std::uint64_t DrawRunKey() {
  std::random_device random;
  std::uint64_t key = 0;
  while (key == 0) key = (std::uint64_t{random()} << 32) ^ random();
  return key;
}

CapacityRun VerifyOpenedDisk(platform::OpenedDisk& opened, JournalStore& journal, bool pending,
                             ProbeSettings settings) {
  CapacityRun run;
  run.disk = opened.identity;
  if (pending) {
    Tally tally;
    CountedDisk counted(*opened.device, tally);
    run.recovery = RecoverInterruptedRun(counted, journal, opened.identity);
    if (EarlierRunUnproven(run)) return run;
  }
  if (settings.key == 0) settings.key = DrawRunKey();
  run.report = VerifyDisk(*opened.device, journal, opened.identity, settings);
  return run;
}

bool EarlierRunUnproven(const CapacityRun& run) {
  return run.recovery && run.recovery->kind == Recovery::Kind::kUnproven;
}

}  // namespace zentrova::capacity
