/*
 * Sets up one FunctionFS mass-storage function. The constructor opens ep0, writes the descriptor
 * and string blobs, and only then opens the bulk endpoints ep1 and ep2, because FunctionFS needs
 * the descriptors and strings on ep0 before it provides the endpoint files. A thread then reads
 * control events from ep0 and answers setup requests. The destructor closes all three descriptors
 * and detaches that thread rather than joining it.
 */
#include "functionfs.h"

#include <endian.h>
#include <fcntl.h>
#include <linux/usb/ch9.h>
#include <linux/usb/functionfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "platform/usb_descriptor_layout.h"

namespace zentrova::vm {

namespace {

using namespace platform::usb_descriptor;

constexpr std::uint16_t kFullSpeedPacket = 64;
constexpr std::uint16_t kHighSpeedPacket = 512;
// The descriptor count per speed: the interface plus its two endpoints, matching DescriptorSet.
constexpr std::uint8_t kEndpointsPerSet = 3;  // interface + two endpoints
constexpr std::uint8_t kGetMaxLun = 0xFE;
constexpr std::uint8_t kClassInterfaceIn = 0xA1;
constexpr std::size_t kEventsPerRead = 4;

// Packed so the structs are laid out byte for byte as the USB descriptors FunctionFS parses, with
// no padding.
struct __attribute__((packed)) DescriptorSet {
  usb_interface_descriptor interface;
  usb_endpoint_descriptor_no_audio in;
  usb_endpoint_descriptor_no_audio out;
};

// This is the v2 layout: the header, then one count per speed in the order the flags name them,
// then the full-speed set and the high-speed set.
struct __attribute__((packed)) Descriptors {
  usb_functionfs_descs_head_v2 head;
  std::uint32_t fullSpeedCount;
  std::uint32_t highSpeedCount;
  DescriptorSet fullSpeed;
  DescriptorSet highSpeed;
};

struct __attribute__((packed)) Strings {
  usb_functionfs_strings_head head;
  std::uint16_t language;
  // Sized to include the terminating NUL that each FunctionFS string carries.
  char interfaceName[sizeof("Zentrova")];
};

// The function has interface 0, alternate setting 0, two endpoints and string index 1. Endpoint 1
// is IN and endpoint 2 is OUT, both bulk, with a max packet of 64 at full speed and 512 at high
// speed.
DescriptorSet SetOf(std::uint16_t packet) {
  DescriptorSet s{};
  s.interface = {USB_DT_INTERFACE_SIZE, USB_DT_INTERFACE,  0, 0, 2, kClassMassStorage,
                 kSubclassScsi,         kProtocolBulkOnly, 1};
  s.in = {USB_DT_ENDPOINT_SIZE,   USB_DT_ENDPOINT, 1 | USB_DIR_IN,
          USB_ENDPOINT_XFER_BULK, htole16(packet), 0};
  s.out = {USB_DT_ENDPOINT_SIZE,   USB_DT_ENDPOINT, 2 | USB_DIR_OUT,
           USB_ENDPOINT_XFER_BULK, htole16(packet), 0};
  return s;
}

void WriteAll(int fd, const void* data, std::size_t size, const char* what) {
  if (write(fd, data, size) != static_cast<ssize_t>(size)) {
    throw std::runtime_error(std::string("cannot write the ") + what + ": " + std::strerror(errno));
  }
}

void Setup(int ep0) {
  Descriptors d{};
  // Every multi-byte field is little-endian, as FunctionFS reads it, hence the htole conversions.
  d.head.magic = htole32(FUNCTIONFS_DESCRIPTORS_MAGIC_V2);
  d.head.length = htole32(sizeof d);
  d.head.flags = htole32(FUNCTIONFS_HAS_FS_DESC | FUNCTIONFS_HAS_HS_DESC);
  d.fullSpeedCount = htole32(kEndpointsPerSet);
  d.highSpeedCount = htole32(kEndpointsPerSet);
  d.fullSpeed = SetOf(kFullSpeedPacket);
  d.highSpeed = SetOf(kHighSpeedPacket);
  WriteAll(ep0, &d, sizeof d, "descriptors");
  Strings s{};
  s.head.magic = htole32(FUNCTIONFS_STRINGS_MAGIC);
  s.head.length = htole32(sizeof s);
  s.head.str_count = htole32(1);
  s.head.lang_count = htole32(1);
  s.language = htole16(kLanguageEnglishUs);
  std::memcpy(s.interfaceName, "Zentrova", sizeof s.interfaceName);
  WriteAll(ep0, &s, sizeof s, "strings");
}

// Answers one setup request: Get Max LUN with LUN 0, other data-in
// requests with a stall, data-out and no-data requests with an ack.
void AnswerSetup(int ep0, const usb_ctrlrequest& request) {
  // Get Max LUN is answered with 0, so the host sees a single logical unit.
  if (request.bRequestType == kClassInterfaceIn && request.bRequest == kGetMaxLun) {
    const std::uint8_t maxLun = 0;
    (void)!write(ep0, &maxLun, 1);
  } else if (request.bRequestType & USB_DIR_IN) {
    (void)!write(ep0, nullptr, 0);  // the wrong direction stalls
  } else {
    (void)!read(ep0, nullptr, 0);
  }
}

void ControlLoop(int ep0) {
  usb_functionfs_event events[kEventsPerRead];
  for (;;) {
    // Reads up to four events at once and handles only whole events; non-setup events are ignored.
    const ssize_t n = read(ep0, events, sizeof events);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // ep0 closed
    for (std::size_t i = 0; i < static_cast<std::size_t>(n) / sizeof events[0]; ++i) {
      if (events[i].type == FUNCTIONFS_SETUP) AnswerSetup(ep0, events[i].u.setup);
    }
  }
}

int OpenEndpoint(const std::string& path) {
  // O_CLOEXEC keeps the endpoint descriptors out of any program this process executes.
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
  return fd;
}

}  // namespace

FunctionFs::FunctionFs(const std::string& dir) {
  ep0_ = OpenEndpoint(dir + "/ep0");
  Setup(ep0_);
  in_ = OpenEndpoint(dir + "/ep1");
  out_ = OpenEndpoint(dir + "/ep2");
  // ControlLoop receives ep0_ by value and keeps reading that descriptor number for as long as it
  // runs.
  control_ = std::thread(ControlLoop, ep0_);
}

FunctionFs::~FunctionFs() {
  close(in_);
  close(out_);
  close(ep0_);
  // Detached rather than joined, so destruction does not wait for ControlLoop's blocking read to
  // return.
  if (control_.joinable()) control_.detach();
}

}  // namespace zentrova::vm
