#pragma once
// Safe removal of a drive letter: finds the disk device behind the letter
// and asks the system to eject its parent (for a USB disk, the USB
// device), up to three times, 500 ms apart.

#include <chrono>
#include <functional>

#include "core/diagnostics.h"
#include "platform/platform.h"

namespace zentrova::usb {

inline constexpr int kEjectAttempts = 3;
inline constexpr std::chrono::milliseconds kEjectRetryDelay{500};
// Interfaces whose detail record is larger are passed over.
inline constexpr std::size_t kEjectMaxDetailSize = 1024;

inline constexpr int kEjected = 0;
inline constexpr int kNotEjected = 1;

// How the eject waits between attempts; tests give one that does not sleep.
using Wait = std::function<void(std::chrono::milliseconds)>;
void SleepFor(std::chrono::milliseconds duration);

// 0 when the device was ejected, 1 otherwise (also for a letter outside
// A to Z, in either case).
int EjectDrive(platform::Platform& platform, char letter, const core::Diagnostics& diagnostics,
               const Wait& wait = SleepFor);

}  // namespace zentrova::usb
