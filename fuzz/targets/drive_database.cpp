#include <array>
#include <string>

#include "expect.h"
#include "targets.h"
#include "usb/bridge_lookup.h"

namespace zentrova::fuzz {

int FuzzDriveDatabase(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const usb::BridgeDatabase database = usb::BridgeDatabase::Of(text);
  // The IDs whose entries depend on the revision, and one the input names
  // in its first bytes, so patterns written for any ID get matched.
  std::array<usb::UsbProduct, 5> products{{
      {0x152D, 0x0583, 0x0414},
      {0x152D, 0x0583, 0x0100},
      {0x152D, 0x0583, std::nullopt},
      {0x0BDA, 0x9211, 0x1000},
      {},
  }};
  if (size >= 6) {
    products.back() = {static_cast<std::uint16_t>(data[0] << 8 | data[1]),
                       static_cast<std::uint16_t>(data[2] << 8 | data[3]),
                       static_cast<std::uint16_t>(data[4] << 8 | data[5])};
  }
  for (const usb::UsbProduct& product : products) {
    const usb::BridgeMatch match = database.LookUp(product);
    Expect(database.LookUp(product) == match, "a lookup gives the same answer twice");
    database.NeedsRevision(product.vendorId, product.productId);
  }
  return 0;
}

}  // namespace zentrova::fuzz
