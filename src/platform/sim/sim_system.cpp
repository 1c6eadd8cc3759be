/*
 * Reports the simulated machine's system facts, each read under the implementation mutex:
 * drive-database text, OS version views and name, registry strings and local time. OS queries fall
 * back to DefaultOs() when the model sets no OS.
 */
#include <ctime>

#include "platform/ascii_case.h"
#include "platform/sim/sim_machine_impl.h"

namespace zentrova::platform::sim {

std::optional<std::string> SimMachine::DriveDatabaseText() {
  std::lock_guard lock(impl_->mutex);
  return impl_->machine.driveDatabase;
}

std::optional<OsVersion> SimMachine::VersionExtended() {
  std::lock_guard lock(impl_->mutex);
  return impl_->machine.os.value_or(DefaultOs()).extended;
}

std::optional<OsVersion> SimMachine::VersionPlain() {
  std::lock_guard lock(impl_->mutex);
  return impl_->machine.os.value_or(DefaultOs()).plain;
}

std::optional<OsVersion> SimMachine::VersionActual() {
  std::lock_guard lock(impl_->mutex);
  return impl_->machine.os.value_or(DefaultOs()).actual;
}

std::optional<std::string> SimMachine::RegistryString(const std::string& key,
                                                      const std::string& value) {
  std::lock_guard lock(impl_->mutex);
  // Both the key name and the value name are lowercased before lookup, so they match only entries
  // the model stores under lowercase names.
  const auto k = impl_->machine.registry.find(ToAsciiLower(key));
  if (k == impl_->machine.registry.end()) return std::nullopt;
  const auto v = k->second.values.find(ToAsciiLower(value));
  if (v == k->second.values.end()) return std::nullopt;
  return v->second.text;
}

std::optional<std::string> SimMachine::NativeOsName() {
  std::lock_guard lock(impl_->mutex);
  return impl_->machine.os.value_or(DefaultOs()).native;
}

std::optional<std::tm> SimMachine::LocalTime() {
  std::lock_guard lock(impl_->mutex);
  const Clock& clock = impl_->machine.clock;
  // kFail makes the query fail and kFixed returns the stored time unchanged; only kReal reads the
  // host clock below.
  switch (clock.kind) {
    case Clock::Kind::kFail:
      return std::nullopt;
    case Clock::Kind::kFixed:
      return clock.time;
    case Clock::Kind::kReal:
      break;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  // Both branches use the reentrant conversion, and a failed conversion fails the query.
  if (localtime_s(&local, &now) != 0) return std::nullopt;
#else
  if (!localtime_r(&now, &local)) return std::nullopt;
#endif
  return local;
}

}  // namespace zentrova::platform::sim
