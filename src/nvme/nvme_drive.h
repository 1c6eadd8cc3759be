#pragma once
// What an NVMe drive told us: its identity, the size of its namespace, its
// health log, the controller maker's name and the PCI Express link. The
// drive is reached directly (an NVMe drive on PCI Express) or through a USB
// bridge's vendor pass-through.

#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include "nvme/health_log.h"
#include "nvme/identify_controller.h"
#include "nvme/identify_namespace.h"
#include "platform/platform.h"

namespace zentrova::nvme {

struct NvmeDrive {
  char letter = 0;
  ControllerIdentity identity;
  std::optional<NamespaceSize> namespaceSize;
  std::optional<HealthLog> health;
  std::optional<std::string> vendorName;  // of identity.vendorId
  std::optional<platform::PcieLink> link;
  // The USB bridge the drive was reached through; empty for a drive on
  // PCI Express.
  std::string bridge;
  bool operator==(const NvmeDrive&) const = default;
};

// The NVMe layer's part of the process-wide state: the drives inspected,
// by the row index of their letter.
struct NvmeState {
  std::map<std::size_t, NvmeDrive> drives;
};

}  // namespace zentrova::nvme
