/*
 * Runs the dialog against a simulated machine built from JSON and, when asked, against a loopback
 * HTTP service that answers each kind of request with a fixed body. KindOf sorts request targets
 * by substring, both to pick the service's answer and to let tests count the requests of one kind.
 * Serve starts the server and points the network settings in `state` at it, so the tests call it
 * before Start. Start, Select and Notify each drive the dialog and then wait for it to go idle, so
 * a test reads a settled screen and table.
 */
#include "dialog_harness.h"

#include "net/site_address.h"
#include "support/machine.h"

namespace zentrova::ui {

// The first match wins, so the order of the checks matters: a target holding both "SCEC=" and
// "VID=SSSS" counts as kSsdReport. A target matching none of the markers counts as kIdentity.
RequestKind KindOf(const std::string& target) {
  if (target.find("CKV=1") != std::string::npos) return RequestKind::kVersion;
  if (target.find("SCEC=") != std::string::npos) return RequestKind::kSsdReport;
  if (target.find("VID=SSSS") != std::string::npos) return RequestKind::kSsdQuery;
  if (target.find("&FC=") != std::string::npos) return RequestKind::kFlash;
  return RequestKind::kIdentity;
}

// Both drives carry disk number 1 and differ only in partitionNumber. The one disk interface
// carries the same disk number, so both letters trace back to it.
std::string TwoPartitionFlashMachine() {
  return R"({
  "clock": "2012-09-20 15:56:02",
  "drives": [
    { "root": "E:\\", "driveType": 2, "device": "flash",
      "descriptor": { "busType": 7, "vendor": "Kingston", "product": "DataTraveler 3.0", "revision": "PMAP" },
      "deviceNumber": { "deviceType": 7, "deviceNumber": 1, "partitionNumber": 1 },
      "characteristics": 1, "fileSystem": "FAT32", "totalBytes": 8002732032 },
    { "root": "F:\\", "driveType": 2, "device": "flash",
      "descriptor": { "busType": 7, "vendor": "Kingston", "product": "DataTraveler 3.0", "revision": "PMAP" },
      "deviceNumber": { "deviceType": 7, "deviceNumber": 1, "partitionNumber": 2 },
      "characteristics": 1, "fileSystem": "FAT32", "totalBytes": 1073741824 }
  ],
  "interfaces": [
    { "class": "disk", "path": "\\\\?\\usbstor#disk&ven_kingston&prod_dt#001cc0ec3490&0#{53f56307-b6bf-11d0-94f2-00a0c91efb8b}",
      "deviceNumber": { "deviceType": 7, "deviceNumber": 1 },
      "instanceId": "USBSTOR\\DISK&VEN_KINGSTON&PROD_DT&REV_PMAP\\001CC0EC3490&0",
      "properties": { "class": "DiskDrive", "friendlyName": "Kingston DataTraveler 3.0 USB Device", "deviceDesc": "Disk drive", "removalPolicy": 3 },
      "parents": [ "USB\\VID_0951&PID_1643\\001CC0EC3490", "USB\\ROOT_HUB20\\4&1&0" ],
      "eject": { "vetoes": 3 } }
  ],
  "usb": { "hostControllers": [ { "number": 0, "driverKeyName": true, "rootHub": { "name": "ROOT", "ports": [
    { "device": { "descriptor": { "bcdUSB": "0x0210", "idVendor": "0x0951", "idProduct": "0x1643", "bcdDevice": "0x0100",
                                  "iManufacturer": 1, "iProduct": 2, "iSerialNumber": 3 },
                  "languages": [ "0x0409" ], "strings": { "1": "Kingston", "2": "DataTraveler 3.0", "3": "001CC0EC3490" },
                  "configuration": { "iConfiguration": 0, "bMaxPower": 100 } } } ] } } ] },
  "devices": { "flash": { "scsi": [] } }
})";
}

// Members start in declaration order, so state, machine, web and screen all exist before the
// dialog that takes references to them.
DialogHarness::DialogHarness(const std::string& machineJson, CapacityAccess* capacity)
    : machine(testing::MachineFromText(machineJson)),
      dialog(std::make_unique<Dialog>(state, *machine, web, screen, capacity)) {}

// Without this reset, server_ and answers_, which are declared after dialog, would be destroyed
// before it. The reset tears the dialog down while the server and the other members it uses still
// exist.
DialogHarness::~DialogHarness() { dialog.reset(); }

// answers_ is stored before the server starts, because the handler reads it through `this` on
// every request.
void DialogHarness::Serve(ServiceAnswers answers) {
  answers_ = std::move(answers);
  server_ = std::make_unique<testing::HttpTestServer>(
      [this](const httplib::Request& request, httplib::Response& response) {
        const std::string* body = nullptr;
        switch (KindOf(request.target)) {
          case RequestKind::kIdentity:
            body = &answers_.identity;
            break;
          case RequestKind::kFlash:
            body = &answers_.flash;
            break;
          case RequestKind::kVersion:
            body = &answers_.version;
            break;
          case RequestKind::kSsdQuery:
            body = &answers_.ssd;
            break;
          // A report gets no body; body stays null and the response is empty.
          case RequestKind::kSsdReport:
            break;
        }
        response.set_content(body ? *body : std::string(), "text/plain");
      });
  // The dialog's next requests go to the loopback server's origin.
  const auto site = net::ReadSiteSetting(server_->Origin());
  net::ApplySiteSetting(state.net, *site.setting);
}

void DialogHarness::Start() {
  dialog->Start();
  dialog->WaitIdle();
}

// The list is copied, so selections that redraw the screen don't change the entries being scanned.
// Each entry whose character at index 1 is `letter` is selected, in list order. If none matches,
// the call only waits.
void DialogHarness::Select(char letter) {
  const std::vector<std::string> list = screen.screen().list;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i][1] != letter) continue;
    screen.UserSelects(static_cast<int>(i));
    dialog->SelectEntry(list[i]);
  }
  dialog->WaitIdle();
}

void DialogHarness::Notify(const DeviceChange& change) {
  dialog->DeviceChanged(change);
  dialog->WaitIdle();
}

// Returns an empty result when Serve was never called. Otherwise it keeps the received targets of
// `kind` in the order they arrived.
std::vector<std::string> DialogHarness::Sent(RequestKind kind) const {
  std::vector<std::string> out;
  if (!server_) return out;
  for (const std::string& target : server_->Targets()) {
    if (KindOf(target) == kind) out.push_back(target);
  }
  return out;
}

}  // namespace zentrova::ui
