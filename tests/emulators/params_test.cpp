// The controller emulators' parameters: every emulator loads with its
// defaults, and a parameter it cannot use is a load fault that names it.

#include <gtest/gtest.h>

#include "emulators/emulators.h"
#include "platform/sim/sim_machine.h"

namespace zentrova::emulators {
namespace {

using platform::sim::MachineError;
using platform::sim::ResponderRegistry;
using platform::sim::SimMachine;

// Each call builds a new registry holding every emulator that RegisterAll adds, so no test or case
// shares one with another.
ResponderRegistry Registered() {
  ResponderRegistry registry;
  RegisterAll(registry);
  return registry;
}

// Wraps one responder name and raw params JSON in a machine with a single device "d". For example,
// Machine("smi", "{}") yields { "devices": { "d": { "responder": "smi", "params": {} } } }, which
// is why fault messages point at $.devices.d.params.
std::string Machine(const std::string& responder, const std::string& params) {
  return R"({ "devices": { "d": { "responder": ")" + responder + R"(", "params": )" + params +
         " } } }";
}

TEST(EmulatorParams, EveryFamilyLoadsWithItsDefaults) {
  const ResponderRegistry registry = Registered();
  const std::vector<std::string> names = registry.Names();
  // EXPECT_EQ compares the names in order, so both the registration order and the full list must
  // match. A newly registered emulator fails here until its name is added.
  EXPECT_EQ(names, (std::vector<std::string>{"phison", "smi", "usbest", "ite", "sss", "chipsbank",
                                             "alcormp", "skymedi", "skymedi-usb3", "icreate",
                                             "dm8261", "micov", "innostor", "nvme-ssd",
                                             "jmicron-nvme-bridge", "asmedia-nvme-bridge",
                                             "realtek-nvme-bridge", "sat-bridge", "noise"}));
  for (const std::string& name : names) {
    // An empty params object loads every emulator with all its defaults. Any throw fails the test
    // and names the emulator.
    EXPECT_NO_THROW(SimMachine::FromText(Machine(name, "{}"), "good.json", registry)) << name;
  }
}

TEST(EmulatorParams, UnusableParametersAreLoadFaults) {
  struct Case {
    const char* responder;
    const char* params;
    const char* fault;
  };
  // Parameter keys are matched by exact case, so "flashid" is an unknown parameter while "flashId"
  // is read and checked for its length.
  const Case cases[] = {
      {"phison", R"({ "flashid": "98 DE 95 32" })", R"("flashid": unknown parameter)"},
      {"phison", R"({ "flashId": "98 DE 95" })", R"("flashId": expected 4 bytes, got 3)"},
      {"phison", R"({ "family": "22" })", R"("family": expected a number or a "0x..." text)"},
      {"phison", R"({ "family": 256 })", R"("family": at most 255)"},
      {"smi", R"({ "flashIds": ["98DE9532", "98"] })",
       R"("flashIds": every flash ID is 4 hex bytes)"},
      {"alcormp",
       R"({ "flashIds": ["00000000", "00000000", "00000000", "00000000", "00000000", "00000000"] })",
       R"("flashIds": at most 5 chip positions)"},
      {"alcormp", R"({ "codes": "code3" })",
       R"("codes": "code3" is not one of "both", "code1", "code2")"},
      {"chipsbank", R"({ "date": "2012" })", R"("date": exactly 8 characters)"},
      {"usbest", R"({ "model": "1234567" })", R"("model": at most 6 characters)"},
      {"innostor", R"({ "model": "IS916\u0100" })", R"("model": characters beyond U+00FF)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    try {
      SimMachine::FromText(Machine(c.responder, c.params), "bad.json", Registered());
      // Reached only when FromText returns. The case is then recorded as a failure and the loop
      // goes on to the next one.
      ADD_FAILURE() << "loaded";
    } catch (const MachineError& e) {
      const std::string message = e.what();
      // rfind with position 0 returning 0 checks that the message starts with the file name and
      // the JSON path of the params.
      EXPECT_EQ(message.rfind("bad.json: $.devices.d.params: ", 0), 0u) << message;
      EXPECT_NE(message.find(c.fault), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace zentrova::emulators
