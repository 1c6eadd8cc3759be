/*
 * Builds USB descriptors as byte vectors in wire order, with 16-bit fields appended little-endian:
 * string descriptors from UTF-16 text or from language IDs, and a fixed configuration block. The
 * configuration block holds one mass-storage interface with two bulk endpoints, and each endpoint
 * is appended by the shared PutEndpoint.
 */
#include "platform/sim/descriptor_builder.h"

#include "platform/byte_order.h"

namespace zentrova::platform::sim {
namespace {

using namespace usb_descriptor;

void PutEndpoint(std::vector<std::uint8_t>& out, std::uint8_t address, std::uint16_t maxPacket) {
  out.push_back(static_cast<std::uint8_t>(kEndpointSize));
  out.push_back(kTypeEndpoint);
  out.push_back(address);
  out.push_back(kEndpointBulk);
  AppendLe16(out, maxPacket);
  out.push_back(0);  // bInterval
}

}  // namespace

std::optional<std::vector<std::uint8_t>> BuildStringDescriptor(const std::u16string& text) {
  if (text.size() > kMaxStringUnits) return std::nullopt;
  std::vector<std::uint8_t> out;
  // bLength counts the header plus two bytes per UTF-16 unit; the kMaxStringUnits check above
  // bounds it.
  out.push_back(static_cast<std::uint8_t>(kHeader + text.size() * 2));
  out.push_back(kTypeString);
  for (char16_t unit : text) AppendLe16(out, static_cast<std::uint16_t>(unit));
  return out;
}

// The list length is not checked here; ReadUsbDevice caps languages at kMaxStringUnits.
std::vector<std::uint8_t> BuildLanguageDescriptor(const std::vector<std::uint16_t>& languages) {
  std::vector<std::uint8_t> out;
  out.push_back(static_cast<std::uint8_t>(kHeader + languages.size() * 2));
  out.push_back(kTypeString);
  for (std::uint16_t id : languages) AppendLe16(out, id);
  return out;
}

std::vector<std::uint8_t> BuildConfigurationDescriptor(const ConfigurationFields& f) {
  // wTotalLength spans the configuration, the interface and both endpoint descriptors, which lets
  // a host learn the full size from the first block.
  constexpr std::size_t kTotal = configuration::kSize + kInterfaceSize + 2 * kEndpointSize;
  std::vector<std::uint8_t> out;
  out.reserve(kTotal);
  out.push_back(static_cast<std::uint8_t>(configuration::kSize));
  out.push_back(kTypeConfiguration);
  AppendLe16(out, static_cast<std::uint16_t>(kTotal));
  out.push_back(1);  // bNumInterfaces
  out.push_back(f.bConfigurationValue);
  out.push_back(f.iConfiguration);
  out.push_back(f.bmAttributes);
  out.push_back(f.bMaxPower);

  out.push_back(static_cast<std::uint8_t>(kInterfaceSize));
  out.push_back(kTypeInterface);
  out.push_back(0);  // bInterfaceNumber
  out.push_back(0);  // bAlternateSetting
  out.push_back(2);  // bNumEndpoints
  out.push_back(kClassMassStorage);
  out.push_back(kSubclassScsi);
  out.push_back(kProtocolBulkOnly);
  out.push_back(0);  // iInterface

  // Endpoint 1 gets the IN direction bit and endpoint 2 is OUT; both are bulk and share one packet
  // size.
  PutEndpoint(out, kEndpointIn | 1, f.maxPacketSize);
  PutEndpoint(out, 2, f.maxPacketSize);
  return out;
}

}  // namespace zentrova::platform::sim
