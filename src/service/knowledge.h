#pragma once
// What the service knows without any report: the READ ID conventions of the
// flash makers, the tool pages of the controller families, the SSD
// controllers by model and the current program version. Read at start from
// the data files of data/service/ (built into the program, so the
// in-process service needs no files at run time).

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zentrova::service {

struct SmallPageCode {
  std::uint32_t mib = 0;
  std::uint32_t blockKib = 0;
};

struct FlashMaker {
  std::string name;
  std::set<std::string> rules;  // names of the rules its parts follow
};

// Rule names of read_id_conventions.json.
inline constexpr std::string_view kDeviceCodeRule = "device-code";
inline constexpr std::string_view kThirdByteRule = "third-byte";
inline constexpr std::string_view kFourthByteSlcRule = "fourth-byte-slc";

struct ReadIdConventions {
  std::map<std::uint8_t, std::uint32_t> largePageMib;  // device code -> MiB per chip enable
  std::map<std::uint8_t, SmallPageCode> smallPage;
  std::uint32_t smallPageBytes = 0;
  std::array<std::uint32_t, 4> diesPerChipEnable{};  // by bits 1-0 of byte 3
  std::array<std::string, 4> cellTypes;              // by bits 3-2 of byte 3
  std::array<std::uint32_t, 4> pageBytes{};          // by bits 1-0 of byte 4
  std::array<std::uint32_t, 4> blockKib{};           // by bits 5-4 of byte 4
  std::map<std::string, std::string> sources;        // rule name -> where it is documented
  std::map<std::uint8_t, FlashMaker> makers;         // by maker code
};

struct Tool {
  std::string kind;
  std::string purpose;
};

// A controller family and its tool page, /tools/mass/<page>/.
struct ToolFamily {
  std::string name;
  bool matchesModel = false;  // the key is looked for in the controller model, else the vendor
  std::string key;
  std::string page;
  std::vector<Tool> tools;
};

struct SsdController {
  std::string pattern;  // upper case; found in the upper-cased product model
  std::string vendor;
  std::string model;
};

struct VersionInfo {
  std::string current;
  std::string downloadPath;
};

struct Knowledge {
  ReadIdConventions conventions;
  std::vector<ToolFamily> families;
  std::vector<SsdController> ssdControllers;
  VersionInfo version;
};

// A data file that cannot be read as expected; the message names the file.
class KnowledgeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The texts of the data files.
struct KnowledgeTexts {
  std::string_view readIdConventions;
  std::string_view tools;
  std::string_view ssdControllers;
  std::string_view version;
};

// The data files as they were when the program was built.
KnowledgeTexts ShippedKnowledgeTexts();

// Throws KnowledgeError.
Knowledge LoadKnowledge(const KnowledgeTexts& texts);

// The families whose key occurs in the controller vendor or model, in the
// order of the data file.
std::vector<const ToolFamily*> FamiliesOf(const Knowledge& knowledge, std::string_view vendor,
                                          std::string_view model);

// The SSD controller named for a product model, if any.
const SsdController* SsdControllerOf(const Knowledge& knowledge, std::string_view productModel);

}  // namespace zentrova::service
