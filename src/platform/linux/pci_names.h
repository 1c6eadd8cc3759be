#pragma once
// Device names of the PCI ID database (Debian's pci.ids, through libpci).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zentrova::platform::linux_backend {

inline constexpr const char* kPciIdsPath = "/usr/share/misc/pci.ids";

class PciNames {
 public:
  explicit PciNames(std::string idsFile);
  ~PciNames();
  PciNames(const PciNames&) = delete;
  PciNames& operator=(const PciNames&) = delete;

  // "Vendor Device" of the database, or nothing when the IDs are not listed.
  std::optional<std::string> DeviceName(std::uint16_t vendor, std::uint16_t device);
  // The vendor's name alone.
  std::optional<std::string> VendorName(std::uint16_t vendor);

 private:
  struct Access;
  // Opens the database at the first lookup; false when libpci cannot.
  bool Ready();
  std::string idsFile_;
  std::unique_ptr<Access> access_;
};

}  // namespace zentrova::platform::linux_backend
