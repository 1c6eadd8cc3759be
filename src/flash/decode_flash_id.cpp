#include "flash/decode_flash_id.h"

#include <array>

#include "core/text.h"
#include "flash/flash_id_table.h"

namespace zentrova::flash {

namespace {

constexpr std::size_t kValueWidth = 14;  // vendor and ID are padded to this

struct MakerVendor {
  std::string_view makerCode;
  std::string_view vendor;
};

// Tested in this order; the first equal maker code wins.
constexpr std::array<MakerVendor, 6> kMakerVendors = {{
    {"98", "Toshiba"},
    {"45", "SanDisk"},
    {"EC", "Samsung"},
    {"AD", "Hynix"},
    {"89", "Intel"},
    {"2C", "Micron"},
}};

struct DeviceCodeType {
  std::string_view deviceCode;
  std::string_view cellType;
};

// Toshiba device codes that name the cell type without the table.
constexpr std::string_view kToshibaMakerCode = "98";
constexpr std::array<DeviceCodeType, 3> kToshibaDeviceCodeTypes = {{
    {"94", "MLC"},
    {"98", "TLC"},
    {"80", "SLC"},
}};

std::string_view FlashVendor(std::string_view makerCode) {
  for (const MakerVendor& maker : kMakerVendors) {
    if (maker.makerCode == makerCode) return maker.vendor;
  }
  return {};
}

std::string_view TypeFromDeviceCode(std::string_view makerCode, std::string_view deviceCode) {
  if (makerCode != kToshibaMakerCode) return {};
  for (const DeviceCodeType& rule : kToshibaDeviceCodeTypes) {
    if (rule.deviceCode == deviceCode) return rule.cellType;
  }
  return {};
}

// The whole table is walked, so the last entry for an ID decides its type.
std::string_view TypeFromTable(std::string_view id) {
  std::string_view type;
  for (std::string_view entry : kFlashIdTable) {
    if (entry.substr(0, kFlashIdLength) == id) {
      type = entry.substr(entry.size() - kCellTypeLength);
    }
  }
  return type;
}

}  // namespace

std::string DecodeFlashId(std::string_view id) {
  const std::string_view makerCode = id.substr(0, 2);
  const std::string_view deviceCode = id.size() > 2 ? id.substr(2, 2) : std::string_view();

  const std::string vendorPart = core::PadRight(FlashVendor(makerCode), kValueWidth);
  std::string_view type = TypeFromDeviceCode(makerCode, deviceCode);
  if (type.empty()) type = TypeFromTable(id);
  if (type.empty()) return vendorPart;

  const std::string typePart = "Type:" + std::string(type) + "  ";
  const std::string idLine = core::FormatLabel("Flash ID") + core::PadRight(id, kValueWidth);
  return vendorPart + typePart + "\r\n" + idLine;
}

}  // namespace zentrova::flash
