/*
 * Looks up vendor and device names in a PCI ID file through libpci. One libpci handle is opened
 * lazily at the first lookup and kept until the PciNames object goes. Ready creates the Access
 * holder, allocates the handle, silences its warnings and points it at idsFile_. Both lookups call
 * Ready first, then pci_lookup_name with numeric fallback and the hardware database turned off, so
 * an unlisted ID gives nothing instead of a hex string.
 */
#include "platform/linux/pci_names.h"

extern "C" {
#include <pci/pci.h>
}

#include <array>
#include <cstdarg>

namespace zentrova::platform::linux_backend {

namespace {
// Without PCI_LOOKUP_NO_NUMBERS libpci would format unlisted IDs as hex text; with it the lookup
// returns null, which becomes nullopt.
constexpr int kNoNetworkNoHwdb = PCI_LOOKUP_NO_NUMBERS | PCI_LOOKUP_NO_HWDB;

// libpci's warnings (a missing database) are not the user's concern here.
void Quiet(char*, ...) {}
}  // namespace

// Owns the libpci handle; the destructor releases it only when pci_alloc succeeded.
struct PciNames::Access {
  pci_access* pacc = nullptr;
  ~Access() {
    if (pacc) pci_cleanup(pacc);
  }
};

PciNames::PciNames(std::string idsFile) : idsFile_(std::move(idsFile)) {}

PciNames::~PciNames() = default;

bool PciNames::Ready() {
  if (!access_) {
    access_ = std::make_unique<Access>();
    access_->pacc = pci_alloc();
    // The Access object stays even when allocation fails, so later calls skip this block and keep
    // returning false without retrying.
    if (!access_->pacc) return false;
    access_->pacc->warning = Quiet;
    pci_set_name_list_path(access_->pacc, idsFile_.data(), 0);
  }
  return access_->pacc != nullptr;
}

std::optional<std::string> PciNames::VendorName(std::uint16_t vendor) {
  if (!Ready()) return std::nullopt;
  std::array<char, 512> name{};
  const char* v = pci_lookup_name(access_->pacc, name.data(), name.size(),
                                  PCI_LOOKUP_VENDOR | kNoNetworkNoHwdb, vendor);
  if (!v) return std::nullopt;
  return std::string(v);
}

std::optional<std::string> PciNames::DeviceName(std::uint16_t vendor, std::uint16_t device) {
  if (!Ready()) return std::nullopt;
  std::array<char, 512> vendorName{}, deviceName{};
  const char* v = pci_lookup_name(access_->pacc, vendorName.data(), vendorName.size(),
                                  PCI_LOOKUP_VENDOR | kNoNetworkNoHwdb, vendor);
  const char* d = pci_lookup_name(access_->pacc, deviceName.data(), deviceName.size(),
                                  PCI_LOOKUP_DEVICE | kNoNetworkNoHwdb, vendor, device);
  if (!d) return std::nullopt;
  return v ? std::string(v) + " " + d : std::string(d);
}

}  // namespace zentrova::platform::linux_backend
