#pragma once
// A device's capacity in bytes, from the best source the scan had: the
// length the system gives the physical drive (what lsblk shows), else the
// NVMe namespace's size, else the ATA disk's IDENTIFY DEVICE answer (on a
// SATA port or behind a USB bridge). And the line the command line prints
// with it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "ui/app_state.h"

namespace zentrova::app {

enum class CapacitySource { kNvmeNamespace, kAtaIdentify, kSystem };

struct DeviceCapacity {
  std::uint64_t bytes = 0;
  CapacitySource source = CapacitySource::kSystem;
};

// The capacity of the device behind a row, or nothing when no source
// gave one.
std::optional<DeviceCapacity> CapacityOf(const ui::AppState& state, std::size_t rowIndex);

// "nvme-namespace", "ata-identify" or "system".
const char* CapacitySourceName(CapacitySource source);

// "Device capacity: 16008609792 bytes (16.0 GB, 14.9 GiB); volume E: 15.9
// GB (14.8 GiB)" for the drive of a letter; the volume's part only when the
// system gave its size. Nothing when the device's capacity is not known.
std::optional<std::string> CapacityLine(const ui::AppState& state, char letter);

}  // namespace zentrova::app
