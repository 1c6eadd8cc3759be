/*
 * Names whole disks by their "\\.\PHYSICALDRIVEn" path, in both directions. Turns storage
 * descriptor texts into a trimmed model and serial, and tells USB and card reader buses apart from
 * the rest.
 */
#include "platform/physical_drive.h"

#include "platform/ascii_case.h"

namespace zentrova::platform {

namespace {

// Trims only space characters; tabs and other blanks stay.
std::string WithoutBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return std::string(s);
}

}  // namespace

std::optional<std::uint32_t> PhysicalDriveNumber(std::string_view path) {
  // The `<=` test demands at least one character after the prefix, so the bare prefix gives
  // nothing.
  if (path.size() <= kPhysicalDrivePrefix.size() ||
      !EqualsIgnoringAsciiCase(path.substr(0, kPhysicalDrivePrefix.size()), kPhysicalDrivePrefix)) {
    return std::nullopt;
  }
  std::uint64_t n = 0;
  for (char c : path.substr(kPhysicalDrivePrefix.size())) {
    // Refusing n above 429496729 before multiplying keeps every step within 64 bits; leading zeros
    // are allowed, so "007" gives 7.
    if (c < '0' || c > '9' || n > 0xFFFFFFFFu / 10) return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  // Catches a last digit that crosses the limit: "4294967295" passes, "4294967296" gives nothing.
  if (n > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

std::string PhysicalDrivePath(std::uint32_t n) {
  return std::string(kPhysicalDrivePrefix) + std::to_string(n);
}

std::string DescriptorModel(const StorageDescriptorFields& descriptor) {
  // The outer trim removes the joining space when one side is missing or blank: vendor "ATA " with
  // no product gives "ATA".
  return WithoutBlanks(WithoutBlanks(descriptor.vendor.value_or("")) + " " +
                       WithoutBlanks(descriptor.product.value_or("")));
}

std::string DescriptorSerial(const StorageDescriptorFields& descriptor) {
  return WithoutBlanks(descriptor.serial.value_or(""));
}

bool IsUsbOrCardBus(std::uint32_t busType) {
  namespace sd = storage_descriptor;
  return busType == sd::kBusUsb || busType == sd::kBusSd || busType == sd::kBusMmc;
}

}  // namespace zentrova::platform
