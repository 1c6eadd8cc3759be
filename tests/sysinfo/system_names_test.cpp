/*
 * Checks the Windows version names built by GetWindowsVersionName, the device keys from
 * ControllerDeviceKey, and the ATA controller names that GetAtaControllerName finds in registry
 * text. Machines are JSON given to MachineFromText. Table tests compare each expected string and
 * print the machine text when one fails. The controller fixture logs to in-memory files with debug
 * on, so the lookup's log lines can be checked too.
 */
#include <gtest/gtest.h>

#include "support/machine.h"
#include "support/memory_files.h"
#include "sysinfo/ata_controller_name.h"
#include "sysinfo/windows_version.h"

namespace zentrova::sysinfo {
namespace {

using testing::MachineFromText;

// Expected names keep their trailing spaces exactly. For example, "Windows Vista Professional "
// has no service pack text after the space.
struct VersionCase {
  std::string machine;  // the os and registry sections
  std::string name;
};

TEST(WindowsVersionName, FromTheVersionRecord) {
  // Opens the ProductOptions registry key. Each case appends the value object and the closing
  // brace of the registry section.
  const std::string productType =
      R"("registry": { "HKLM\\SYSTEM\\CurrentControlSet\\Control\\ProductOptions": )";
  // Extended records carry productType and suiteMask themselves. Plain records do not, and in the
  // two plain NT cases the registry's ProductType decides the name: WinNT gives Professional and
  // LanmanNT gives Server. Platform 1 cases expect OSR2 only from the extended record with " C",
  // so the plain record with "C" stays "Microsoft Windows 95 ". An empty os section gives "".
  const std::vector<VersionCase> cases = {
      {R"("os": { "extended": { "platformId": 2, "major": 6, "minor": 1,
           "servicePack": "Service Pack 1", "productType": 1, "suiteMask": 256 } })",
       "Windows 7 Professional Service Pack 1"},
      {R"("os": { "extended": { "platformId": 2, "major": 6, "minor": 1,
           "servicePack": "Service Pack 1", "productType": 3, "suiteMask": 2 } })",
       "Windows Server 2008 R2 Advanced Server Service Pack 1"},
      {R"("os": { "extended": { "platformId": 2, "major": 5, "minor": 2,
           "servicePack": "Service Pack 2", "productType": 3, "suiteMask": 130 } })",
       "Windows Server 2003 DataCenter Server Service Pack 2"},
      {R"("os": { "extended": { "platformId": 2, "major": 6, "minor": 0,
           "productType": 3 } })",
       "Windows Server 2008 Server "},
      {R"("os": { "extended": { "platformId": 2, "major": 5, "minor": 0,
           "servicePack": "Service Pack 4", "productType": 2, "suiteMask": 2 } })",
       "Microsoft Windows 2000 Service Pack 4"},
      {R"("os": { "extended": { "platformId": 2, "major": 5, "minor": 1,
           "productType": 1, "suiteMask": 512 } })",
       "Microsoft Windows XP Personal "},
      {R"("os": { "extended": { "platformId": 2, "major": 6, "minor": 0, "productType": 1 } })",
       "Windows Vista Professional "},
      {R"("os": { "extended": { "platformId": 2, "major": 6, "minor": 2, "productType": 1 } })",
       "Windows 8 Professional "},
      {R"("os": { "extended": { "platformId": 2, "major": 6, "minor": 2, "productType": 3 } })",
       "Windows Unknown Server "},
      {R"("os": { "extended": { "platformId": 2, "major": 6, "minor": 3,
           "servicePack": "SP", "productType": 1 } })",
       "Windows Unknown Professional SP"},
      {R"("os": { "extended": { "platformId": 2, "major": 10, "minor": 0, "productType": 1 } })",
       "Windows Unknown Professional "},
      {R"("os": { "plain": { "platformId": 2, "major": 4, "minor": 0,
           "servicePack": "Service Pack 6" } }, )" +
           productType + R"({ "ProductType": "WinNT" } })",
       "Microsoft Windows NT Professional version 4.0 Service Pack 6"},
      {R"("os": { "plain": { "platformId": 2, "major": 6, "minor": 1,
           "servicePack": "Service Pack 1" } }, )" +
           productType + R"({ "ProductType": "LanmanNT" } })",
       "Windows Server 2008 R2 Server Service Pack 1"},
      {R"("os": { "plain": { "platformId": 2, "major": 5, "minor": 1 } })",
       "Microsoft Windows XP "},
      {R"("os": { "extended": { "platformId": 1, "major": 4, "minor": 10,
           "servicePack": " A " } })",
       "Microsoft Windows 98 SE "},
      {R"("os": { "extended": { "platformId": 1, "major": 4, "minor": 0,
           "servicePack": " C" } })",
       "Microsoft Windows 95 OSR2 "},
      {R"("os": { "plain": { "platformId": 1, "major": 4, "minor": 0, "servicePack": "C" } })",
       "Microsoft Windows 95 "},
      {R"("os": { "extended": { "platformId": 1, "major": 4, "minor": 90 } })",
       "Microsoft Windows Me "},
      {R"("os": { "extended": { "platformId": 0, "major": 3, "minor": 1 } })",
       " Microsoft Win32s "},
      {R"("os": {})", ""},
  };
  // Each fragment is wrapped in braces to make a whole machine object.
  for (const VersionCase& c : cases) {
    auto machine = MachineFromText("{" + c.machine + "}");
    EXPECT_EQ(GetWindowsVersionName(*machine), c.name) << c.machine;
  }
}

// The kernel's own record names the versions that the capped records call
// "Windows Unknown"; the names of the table stay as they are.
TEST(WindowsVersionName, FromTheKernelsOwnRecord) {
  // Every later Windows answers the capped record alike.
  const std::string capped =
      R"("extended": { "platformId": 2, "major": 6, "minor": 3, "productType": 1 })";
  // Each case goes under "actual", beside one fixed capped record. The expectations show that
  // build 21999 is still Windows 10 and 22000 is Windows 11, while server builds 14393, 17763,
  // 20348 and 26100 give 2016, 2019, 2022 and 2025. Names from the actual record have no trailing
  // space. The last two cases fall back to the capped record's "Windows Unknown Professional ".
  const std::vector<VersionCase> cases = {
      {R"("platformId": 2, "major": 6, "minor": 2, "build": 9200, "productType": 1)",
       "Windows 8 Professional "},
      {R"("platformId": 2, "major": 6, "minor": 1, "build": 7601,
          "servicePack": "Service Pack 1", "productType": 1, "suiteMask": 256)",
       "Windows 7 Professional Service Pack 1"},
      {R"("platformId": 2, "major": 6, "minor": 3, "build": 9600, "productType": 1)",
       "Windows 8.1 Professional"},
      {R"("platformId": 2, "major": 10, "minor": 0, "build": 19045, "productType": 1,
          "suiteMask": 256)",
       "Windows 10 Professional"},
      {R"("platformId": 2, "major": 10, "minor": 0, "build": 21999, "productType": 1,
          "suiteMask": 512)",
       "Windows 10 Personal"},
      {R"("platformId": 2, "major": 10, "minor": 0, "build": 22000, "productType": 1)",
       "Windows 11 Professional"},
      {R"("platformId": 2, "major": 10, "minor": 0, "build": 26100, "productType": 1)",
       "Windows 11 Professional"},
      {R"("platformId": 2, "major": 6, "minor": 2, "build": 9200, "productType": 3)",
       "Windows Server 2012 Server"},
      {R"("platformId": 2, "major": 6, "minor": 3, "build": 9600, "productType": 3,
          "suiteMask": 128)",
       "Windows Server 2012 R2 DataCenter Server"},
      {R"("platformId": 2, "major": 10, "minor": 0, "build": 14393, "productType": 3)",
       "Windows Server 2016 Server"},
      {R"("platformId": 2, "major": 10, "minor": 0, "build": 17763, "productType": 3,
          "suiteMask": 2)",
       "Windows Server 2019 Advanced Server"},
      {R"("platformId": 2, "major": 10, "minor": 0, "build": 20348, "productType": 2)",
       "Windows Server 2022"},
      {R"("platformId": 2, "major": 10, "minor": 0, "build": 26100, "productType": 3)",
       "Windows Server 2025 Server"},
      {R"("platformId": 2, "major": 10, "minor": 0, "build": 19041, "servicePack": "SP",
          "productType": 1)",
       "Windows 10 Professional SP"},
      // A version no name is known for yet stays as the table has it.
      {R"("platformId": 2, "major": 11, "minor": 0, "build": 30000, "productType": 1)",
       "Windows Unknown Professional "},
      // A record that is not of an NT kernel is not believed.
      {R"("platformId": 1, "major": 4, "minor": 90)", "Windows Unknown Professional "},
  };
  for (const VersionCase& c : cases) {
    auto machine =
        MachineFromText(R"({ "os": { )" + capped + R"(, "actual": { )" + c.machine + " } } }");
    EXPECT_EQ(GetWindowsVersionName(*machine), c.name) << c.machine;
  }
}

// VersionExtended fails the test if it is called, which proves that a native OS name is returned
// before any version record is read.
class NamedSystem : public platform::SystemInfo {
 public:
  std::optional<std::string> NativeOsName() override { return "Debian GNU/Linux 12 (bookworm)"; }
  std::optional<platform::OsVersion> VersionExtended() override {
    ADD_FAILURE() << "a platform that names itself is not asked for a version record";
    return std::nullopt;
  }
  std::optional<std::tm> LocalTime() override { return std::nullopt; }
};

TEST(WindowsVersionName, PlatformThatNamesItselfGivesItsName) {
  NamedSystem system;
  EXPECT_EQ(GetWindowsVersionName(system), "Debian GNU/Linux 12 (bookworm)");
}

// The lower-cased device key is expected from the first two non-empty &-parts. The last two lines
// pin the outputs for ids without such parts, and an empty id gives "&".
TEST(ControllerDeviceKey, FirstTwoPartsOfTheInstanceIdInLowerCase) {
  EXPECT_EQ(ControllerDeviceKey("PCI\\VEN_8086&DEV_3A22&SUBSYS_20F717AA&REV_03\\3&33FD14CA&0&FA"),
            "ven_8086&dev_3a22");
  EXPECT_EQ(ControllerDeviceKey("PCI\\VEN_1B4B&DEV_9123"), "ven_1b4b&dev_9123");
  EXPECT_EQ(ControllerDeviceKey("&&VEN_1&&DEV_2&"), "ven_1&dev_2");
  EXPECT_EQ(ControllerDeviceKey("ROOT\\PCI\\X"), "root\\x&");
  EXPECT_EQ(ControllerDeviceKey(""), "&");
}

// The default instance id; its key ven_8086&dev_3a22 matches the registry keys below.
constexpr const char* kIntelId = "PCI\\VEN_8086&DEV_3A22&SUBSYS_20F717AA&REV_03\\3&33FD14CA&0&FA";

class ControllerNameTest : public ::testing::Test {
 protected:
  // The log goes to MemoryFiles and debug is on, so tests can read Zentrova.dat.
  void SetUp() override {
    core.logFile = core::LogFile(files);
    core.switches.debug = true;
  }
  // The fragment becomes the machine's registry section, looked up for the given instance id.
  std::string NameIn(const std::string& registry, const std::string& id = kIntelId) {
    auto machine = MachineFromText(R"({ "registry": {)" + registry + "} }");
    return GetAtaControllerName(core, *machine, id);
  }
  testing::MemoryFiles files;
  core::CoreState core;
};

const std::string kGuid = "{4D36E96A-E325-11CE-BFC1-08002BE10318}";
// The AHCI key adds the &cc_0106 part to the plain device key.
const std::string kAhciKey =
    R"("HKLM\\SYSTEM\\ControlSet001\\Control\\CriticalDeviceDatabase\\pci#ven_8086&dev_3a22&cc_0106")";
const std::string kPlainKey =
    R"("HKLM\\SYSTEM\\ControlSet001\\Control\\CriticalDeviceDatabase\\pci#ven_8086&dev_3a22")";

// Builds driver key n under the class GUID, with the MatchingDeviceId and DriverDesc values that
// the lookup compares and returns. In the JSON text, four backslashes make one.
std::string ClassKey(const std::string& n, const std::string& matching, const std::string& desc) {
  return R"("HKLM\\SYSTEM\\ControlSet001\\Control\\Class\\)" + kGuid + R"(\\)" + n +
         R"(": { "MatchingDeviceId": ")" + matching + R"(", "DriverDesc": ")" + desc + R"(" })";
}

// Only driver 0002 matches the device id, so its description wins over 0001.
TEST_F(ControllerNameTest, ClassDriverOfTheAhciDevice) {
  const std::string registry =
      kAhciKey + R"(: { "ClassGUID": ")" + kGuid + R"(" }, )" +
      ClassKey("0001", "pci\\\\ven_1002&dev_4390", "ATI SATA") + ", " +
      ClassKey("0002", "pci\\\\ven_8086&dev_3a22&cc_0106", "Intel(R) ICH10R SATA AHCI Controller");
  EXPECT_EQ(NameIn(registry), "Intel(R) ICH10R SATA AHCI Controller");
  // The log names the plain CriticalDeviceDatabase key in full HKEY_LOCAL_MACHINE form and then
  // the matching class key. Each entry starts with "\r\r\n".
  EXPECT_EQ(files.Content("Zentrova.dat"),
            "\r\r\nHKEY_LOCAL_MACHINE\\SYSTEM\\ControlSet001\\Control\\CriticalDeviceDatabase\\"
            "pci#ven_8086&dev_3a22\r\n"
            "\r\r\n Get MatchingDeviceId from HKEY_LOCAL_MACHINE\\SYSTEM\\ControlSet001\\Control\\"
            "Class\\" +
                kGuid + "\\0002\r\n");
}

TEST_F(ControllerNameTest, LookupOrderAndItsEnds) {
  const std::string plainGuid = kPlainKey + R"(: { "ClassGUID": ")" + kGuid + R"(" })";
  // Without the AHCI key the device's own key names the class.
  EXPECT_EQ(NameIn(plainGuid + ", " + ClassKey("0000", "pci\\\\ven_8086&dev_3a22", "IDE")), "IDE");
  // The eleventh driver key is 00010; a key 0010 is never read.
  EXPECT_EQ(NameIn(plainGuid + ", " + ClassKey("00010", "ven_8086&dev_3a22", "Eleventh")),
            "Eleventh");
  EXPECT_EQ(NameIn(plainGuid + ", " + ClassKey("0010", "ven_8086&dev_3a22", "Never")), "");
  // A class without a matching driver gives no name.
  EXPECT_EQ(NameIn(plainGuid + ", " + ClassKey("0001", "pci\\\\ven_8086&dev_2922", "Other")), "");

  // Without a class, only the one fixed controller instance has a name.
  const std::string enumKey =
      R"("HKLM\\SYSTEM\\ControlSet001\\Enum\\PCI\\ven_8086&dev_3a22&SUBSYS_20F717AA&REV_03\\3&33fd14ca&0&FA": { "DeviceDesc": "Standard AHCI" })";
  // With no class key, the name comes from DeviceDesc under the instance's Enum key. Another
  // instance id, or an empty registry, gives "".
  EXPECT_EQ(NameIn(enumKey), "Standard AHCI");
  EXPECT_EQ(NameIn(enumKey, "PCI\\VEN_8086&DEV_2922&SUBSYS_1"), "");
  EXPECT_EQ(NameIn(""), "");
}

TEST_F(ControllerNameTest, NoLogLinesWithoutTheDebugSwitch) {
  // With debug off, the log file is never created at all.
  core.switches.debug = false;
  NameIn(kAhciKey + R"(: { "ClassGUID": ")" + kGuid + R"(" }, )" +
         ClassKey("0000", "ven_8086&dev_3a22", "x"));
  EXPECT_FALSE(files.Exists("Zentrova.dat"));
}

}  // namespace
}  // namespace zentrova::sysinfo
