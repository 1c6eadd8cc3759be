/*
 * Builds the simulator's machine description as JSON text, with one USB stick E: whose physical
 * drive 1 has `claimedBytes` as its length and the caller's `medium` object. It then parses that
 * text with SimMachine::FromText under the name "stick.json".
 */
#include "probe_fixture.h"

namespace zentrova::capacity::testing {

std::unique_ptr<platform::sim::SimMachine> StickMachine(std::uint64_t claimedBytes,
                                                        const std::string& medium,
                                                        const std::string& fileSystem) {
  // The fileSystem key appears only when a name is given; with the default "", the drive object
  // carries no such key at all.
  const std::string fs = fileSystem.empty() ? "" : R"("fileSystem": ")" + fileSystem + R"(", )";
  const std::string text = R"({
    "drives": [ { "root": "E:\\", "driveType": 2, )" +
                           fs + R"(
                  "descriptor": { "busType": 7, "vendor": "Generic", "product": "Flash Disk",
                                  "serial": "0123456789AB" },
                  "deviceNumber": { "deviceType": 7, "deviceNumber": 1, "partitionNumber": 1 } } ],
    "physicalDrives": { "1": { "lengthBytes": )" +
                           std::to_string(claimedBytes) + R"(, "medium": )" + medium + R"( } }
  })";
  return platform::sim::SimMachine::FromText(text, "stick.json");
}

}  // namespace zentrova::capacity::testing
