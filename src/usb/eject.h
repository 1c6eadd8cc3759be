#pragma once
// Safe removal of a drive letter: finds the disk device behind the letter
// and asks the system to eject it, up to three times, 500 ms apart. Only a
// disk that can leave the machine is ejected: a disk on USB through its own
// USB device, a disk whose removal policy lets it go through itself. A
// fixed disk is never ejected, nor is any controller or hub above a disk.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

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

// The device instance that safe removal of the letter ejects, or nothing
// when the drive is not one that a user removes.
std::optional<std::string> EjectTarget(platform::Platform& platform, char letter);

// 0 when the device was ejected, 1 otherwise (also for a letter outside
// A to Z, in either case).
int EjectDrive(platform::Platform& platform, char letter, const core::Diagnostics& diagnostics,
               const Wait& wait = SleepFor);

}  // namespace zentrova::usb
