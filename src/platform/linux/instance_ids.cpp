/*
 * Builds the text forms of device instance IDs and interface paths from raw attributes. Hex and
 * padding helpers, a 32-bit FNV-1a hash for made-up instance suffixes, and sanitizers turn serials
 * and inquiry strings into upper-case tokens. Each bus-specific builder joins a fixed prefix,
 * sanitized fields and a caller-supplied instance suffix, without reading devices or keeping
 * state. InterfacePath derives a lower-case path from a finished instance ID, so the ID is built
 * first.
 */
#include "platform/linux/instance_ids.h"

#include <algorithm>
#include <cstdio>

#include "platform/ascii_case.h"

namespace zentrova::platform::linux_backend {

namespace {

// Fixed widths that IDE model and revision tokens are padded to with '_'; longer text is kept
// whole, not cut.
constexpr std::size_t kIdeModelWidth = 40;
constexpr std::size_t kIdeRevisionWidth = 8;
// 32-bit FNV-1a offset basis and prime used by MadeUpInstance.
constexpr std::uint32_t kFnvOffset = 2166136261u;
constexpr std::uint32_t kFnvPrime = 16777619u;
// bcdUSB 2.00 and 3.00; RootHubInstanceId compares with >=, so 0x0310 counts as 3.x and 0x0210 as
// 2.x.
constexpr std::uint16_t kUsb2 = 0x0200;
constexpr std::uint16_t kUsb3 = 0x0300;

// Interface class GUIDs appended to interface paths, chosen by InterfaceClass in InterfacePath.
constexpr std::string_view kDiskGuid = "{53f56307-b6bf-11d0-94f2-00a0c91efb8b}";
constexpr std::string_view kCdromGuid = "{53f56308-b6bf-11d0-94f2-00a0c91efb8b}";
constexpr std::string_view kFloppyGuid = "{53f56311-b6bf-11d0-94f2-00a0c91efb8b}";

// Upper-case hex zero-padded to at least `digits` digits; wider values are not cut, e.g. Hex(0x1F,
// 4) gives "001F".
std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// Pads with '_' up to width, e.g. "ST500" at width 8 gives "ST500___".
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), '_');
  return text;
}

}  // namespace

// FNV-1a over the bytes of `place`: xor each byte, then multiply by the prime modulo 2^32, so the
// same syspath always yields the same 8 hex digits; depth 7 and last "0" give "7&XXXXXXXX&0".
std::string MadeUpInstance(int depth, std::string_view place, std::string_view last) {
  std::uint32_t hash = kFnvOffset;
  for (unsigned char c : place) hash = (hash ^ c) * kFnvPrime;
  return std::to_string(depth) + "&" + Hex(hash, 8) + "&" + std::string(last);
}

std::optional<std::string> UsableSerial(const std::optional<std::string>& serial) {
  // Any blank, control byte, non-ASCII byte or comma rejects the whole serial instead of replacing
  // the character, so the caller falls back to a made-up instance.
  if (!serial || serial->empty()) return std::nullopt;
  for (unsigned char c : *serial) {
    if (c <= 0x20 || c >= 0x7F || c == ',') return std::nullopt;
  }
  return ToAsciiUpper(*serial);
}

// Trailing spaces and NULs of fixed-width inquiry fields are cut first; inner blanks become '_',
// so "Ultra Fit  " gives "ULTRA_FIT".
std::string IdToken(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  std::string out;
  for (unsigned char c : text) {
    out.push_back(c <= 0x20 || c >= 0x7F || c == ',' ? '_' : AsciiUpper(static_cast<char>(c)));
  }
  return out;
}

std::string UsbStorInstanceId(bool optical, std::string_view vendor, std::string_view product,
                              std::string_view revision, std::string_view instance) {
  // E.g. vendor "SanDisk", product "Cruzer", revision "1.00" give
  // "USBSTOR\DISK&VEN_SANDISK&PROD_CRUZER&REV_1.00\" plus the instance unchanged.
  return std::string("USBSTOR\\") + (optical ? "CDROM" : "DISK") + "&VEN_" + IdToken(vendor) +
         "&PROD_" + IdToken(product) + "&REV_" + IdToken(revision) + "\\" + std::string(instance);
}

std::string UsbDeviceInstanceId(std::uint16_t vid, std::uint16_t pid, std::string_view instance) {
  return "USB\\VID_" + Hex(vid, 4) + "&PID_" + Hex(pid, 4) + "\\" + std::string(instance);
}

std::string UsbInterfaceInstanceId(std::uint16_t vid, std::uint16_t pid,
                                   std::uint8_t interfaceNumber, std::string_view instance) {
  // The interface number is two hex digits, so interface 1 gives "&MI_01".
  return "USB\\VID_" + Hex(vid, 4) + "&PID_" + Hex(pid, 4) + "&MI_" + Hex(interfaceNumber, 2) +
         "\\" + std::string(instance);
}

std::string RootHubInstanceId(std::uint16_t bcdUsb, std::string_view instance) {
  // E.g. 0x0110 gives "ROOT_HUB", 0x0200 "ROOT_HUB20", 0x0320 "ROOT_HUB30".
  const char* kind = bcdUsb >= kUsb3 ? "ROOT_HUB30" : bcdUsb >= kUsb2 ? "ROOT_HUB20" : "ROOT_HUB";
  return std::string("USB\\") + kind + "\\" + std::string(instance);
}

std::string PciInstanceId(const PciIds& ids, std::string_view instance) {
  // SUBSYS is the subsystem device followed by the subsystem vendor, four hex digits each, eight
  // in all.
  return "PCI\\VEN_" + Hex(ids.vendor, 4) + "&DEV_" + Hex(ids.device, 4) + "&SUBSYS_" +
         Hex(ids.subsystemDevice, 4) + Hex(ids.subsystemVendor, 4) + "&REV_" +
         Hex(ids.revision, 2) + "\\" + std::string(instance);
}

// Slot is the text between the last ':' and the last '.', function the text after that '.'; a '.'
// before the last ':' is rejected.
std::optional<std::uint8_t> PciDeviceFunction(std::string_view address) {
  const auto colon = address.rfind(':');
  const auto dot = address.rfind('.');
  if (colon == std::string_view::npos || dot == std::string_view::npos || dot < colon) {
    return std::nullopt;
  }
  unsigned slot = 0, function = 0;
  const std::string slotText(address.substr(colon + 1, dot - colon - 1));
  const std::string functionText(address.substr(dot + 1));
  if (std::sscanf(slotText.c_str(), "%2x", &slot) != 1 ||
      std::sscanf(functionText.c_str(), "%1u", &function) != 1 || slot > 0x1F || function > 7) {
    return std::nullopt;
  }
  // "0000:00:1f.2" gives slot 0x1F and function 2, so (0x1F << 3) | 2 = 0xFA.
  return static_cast<std::uint8_t>((slot << 3) | function);
}

std::string IdeInstanceId(bool optical, std::string_view model, std::string_view revision,
                          std::string_view instance) {
  // Unlike the USBSTOR and SCSI forms, the padded model follows "DISK" or "CDROM" with no "&VEN_"
  // separator.
  return std::string("IDE\\") + (optical ? "CDROM" : "DISK") +
         Padded(IdToken(model), kIdeModelWidth) + Padded(IdToken(revision), kIdeRevisionWidth) +
         "\\" + std::string(instance);
}

std::string ScsiInstanceId(bool optical, std::string_view vendor, std::string_view product,
                           std::string_view revision, std::string_view instance) {
  return std::string("SCSI\\") + (optical ? "CDROM" : "DISK") + "&VEN_" + IdToken(vendor) +
         "&PROD_" + IdToken(product) + "&REV_" + IdToken(revision) + "\\" + std::string(instance);
}

std::string InterfacePath(std::string_view instanceId, InterfaceClass cls) {
  std::string path = "\\\\?\\" + ToAsciiLower(instanceId);
  std::replace(path.begin() + 4, path.end(), '\\', '#');
  // Any class other than CD-ROM and floppy gets the disk GUID.
  const std::string_view guid = cls == InterfaceClass::kCdrom    ? kCdromGuid
                                : cls == InterfaceClass::kFloppy ? kFloppyGuid
                                                                 : kDiskGuid;
  return path + "#" + std::string(guid);
}

}  // namespace zentrova::platform::linux_backend
