/*
 * Turns DeviceDescriptorFields into the bytes of a USB device descriptor and back. The builder
 * appends the fields in layout order, so the position of each push is the field's offset. The
 * parser reads each field at its own layout offset, independently of the others, so a short answer
 * still yields every field it covers.
 */
#include "platform/usb_device_descriptor.h"

#include "platform/byte_order.h"
#include "platform/usb_descriptor_layout.h"

namespace zentrova::platform {

namespace ud = usb_descriptor;
namespace dd = usb_descriptor::device;

std::vector<std::uint8_t> BuildDeviceDescriptor(const DeviceDescriptorFields& f) {
  std::vector<std::uint8_t> out;
  out.reserve(dd::kSize);
  // bLength is always kSize and bDescriptorType always kTypeDevice, whatever the fields hold; the
  // fields carry neither.
  out.push_back(static_cast<std::uint8_t>(dd::kSize));
  out.push_back(ud::kTypeDevice);
  AppendLe16(out, f.bcdUSB);
  out.push_back(f.bDeviceClass);
  out.push_back(f.bDeviceSubClass);
  out.push_back(f.bDeviceProtocol);
  out.push_back(f.bMaxPacketSize0);
  AppendLe16(out, f.idVendor);
  AppendLe16(out, f.idProduct);
  AppendLe16(out, f.bcdDevice);
  out.push_back(f.iManufacturer);
  out.push_back(f.iProduct);
  out.push_back(f.iSerialNumber);
  out.push_back(f.bNumConfigurations);
  return out;
}

// bLength and bDescriptorType are not read. For an 8-byte answer, bcdUSB through bMaxPacketSize0
// are filled, and idVendor onward read 0.
DeviceDescriptorFields ParseDeviceDescriptor(std::span<const std::uint8_t> b) {
  return DeviceDescriptorFields{
      .bcdUSB = ReadLe16Or0(b, dd::kBcdUsb),
      .bDeviceClass = ByteOr0(b, dd::kDeviceClass),
      .bDeviceSubClass = ByteOr0(b, dd::kDeviceSubClass),
      .bDeviceProtocol = ByteOr0(b, dd::kDeviceProtocol),
      .bMaxPacketSize0 = ByteOr0(b, dd::kMaxPacketSize0),
      .idVendor = ReadLe16Or0(b, dd::kIdVendor),
      .idProduct = ReadLe16Or0(b, dd::kIdProduct),
      .bcdDevice = ReadLe16Or0(b, dd::kBcdDevice),
      .iManufacturer = ByteOr0(b, dd::kIManufacturer),
      .iProduct = ByteOr0(b, dd::kIProduct),
      .iSerialNumber = ByteOr0(b, dd::kISerialNumber),
      .bNumConfigurations = ByteOr0(b, dd::kNumConfigurations),
  };
}

}  // namespace zentrova::platform
