// zentrova-gadget: serves the first USB drive of a machine file as a real
// USB mass-storage device, inside a Linux guest with dummy_hcd.
//
//   zentrova-gadget setup MACHINE GADGET   writes the drive's USB identity
//                                          into the configfs gadget folder
//   zentrova-gadget serve MACHINE FFS      answers the host through the
//                                          FunctionFS instance mounted at FFS
//
// A served disk with a medium answers SIGUSR1 with one line on standard
// error, once its write cache is written out: whether every flash block
// holds what it held at the start,
//   zentrova-gadget: restored written N changed N first BLOCK|-
// (N blocks written so far; "changed 0": all back, else `first` is the
// lowest flash block that is not).

#include <signal.h>
#include <sys/stat.h>

#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <thread>

#include "bulk_only.h"
#include "drive_responder.h"

namespace zentrova::vm {

namespace {

constexpr int kFailed = 1;

std::string Hex4(std::uint16_t value) {
  char text[sizeof("0x0000")];
  std::snprintf(text, sizeof text, "0x%04x", value);
  return text;
}

void WriteAttribute(const std::string& path, const std::string& value) {
  std::ofstream out(path);
  out << value << '\n';
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

void MakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
    throw std::runtime_error("cannot make " + path);
  }
}

void Setup(const std::string& machine, const std::string& gadget) {
  const UsbIdentity id = DriveResponder(machine).Drive().identity;
  WriteAttribute(gadget + "/idVendor", Hex4(id.idVendor));
  WriteAttribute(gadget + "/idProduct", Hex4(id.idProduct));
  WriteAttribute(gadget + "/bcdDevice", Hex4(id.bcdDevice));
  WriteAttribute(gadget + "/bcdUSB", Hex4(id.bcdUsb));
  MakeFolder(gadget + "/strings/0x409");
  WriteAttribute(gadget + "/strings/0x409/manufacturer", id.manufacturer);
  WriteAttribute(gadget + "/strings/0x409/product", id.product);
  WriteAttribute(gadget + "/strings/0x409/serialnumber", id.serial);
  MakeFolder(gadget + "/configs/c.1");
  WriteAttribute(gadget + "/configs/c.1/MaxPower", std::to_string(id.maxPowerMa));
}

void PrintRestoration(ServedMedium& medium) {
  const Restoration r = medium.Compare();
  const std::string first = r.firstChanged ? std::to_string(*r.firstChanged) : "-";
  std::fprintf(stderr,
               "zentrova-gadget: restored written %" PRIu64 " changed %" PRIu64 " first %s\n",
               r.written, r.changed, first.c_str());
  std::fflush(stderr);
}

// Answers SIGUSR1 with the medium's restoration, on a thread of its own
// (the signal is blocked on every other thread: the caller blocks it before
// it starts any).
void ReportOnSignal(ServedMedium& medium) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGUSR1);
  std::thread([&medium, set] {
    for (;;) {
      int signal = 0;
      if (sigwait(&set, &signal) == 0) PrintRestoration(medium);
    }
  }).detach();
}

void BlockReportSignal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int Serve(const std::string& machine, const std::string& ffs) {
  BlockReportSignal();
  DriveResponder responder(machine);
  if (ServedMedium* medium = responder.Medium()) ReportOnSignal(*medium);
  FunctionFs endpoints(ffs);
  std::cerr << "zentrova-gadget: serving drive " << responder.Drive().letter << '\n';
  const std::string reason = ServeBulkOnly(endpoints, responder);
  std::cerr << "zentrova-gadget: " << reason << '\n';
  return kFailed;
}

}  // namespace

}  // namespace zentrova::vm

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: zentrova-gadget setup MACHINE GADGET | serve MACHINE FFS\n";
    return 2;
  }
  const std::string command = argv[1];
  try {
    if (command == "setup") {
      zentrova::vm::Setup(argv[2], argv[3]);
      return 0;
    }
    if (command == "serve") return zentrova::vm::Serve(argv[2], argv[3]);
  } catch (const std::exception& e) {
    std::cerr << "zentrova-gadget: " << e.what() << '\n';
    return 1;
  }
  std::cerr << "zentrova-gadget: unknown command " << command << '\n';
  return 2;
}
