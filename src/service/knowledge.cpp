/*
 * Parses the four JSON data files into one Knowledge value and looks up tool families and SSD
 * controllers in it. Each file has its own reader, run through ReadFile so that any parse,
 * missing-key, type or value error becomes a KnowledgeError naming the file. LoadKnowledge reads
 * the files in a fixed order and stops at the first error. The lookups match substrings in the
 * loaded lists, in file order.
 */
#include "service/knowledge.h"

#include <nlohmann/json.hpp>

#include "platform/ascii_case.h"

namespace zentrova::service {

namespace {

using nlohmann::json;

std::uint8_t HexByte(const std::string& text) {
  std::size_t used = 0;
  const unsigned long value = std::stoul(text, &used, 16);
  // Exactly two characters, both consumed: "9" and "0FF" are rejected, and text with no hex digit
  // makes stoul throw.
  if (used != 2 || text.size() != 2 || value > 0xFF) throw std::invalid_argument(text);
  return static_cast<std::uint8_t>(value);
}

template <typename T, std::size_t N>
std::array<T, N> FixedArray(const json& list) {
  // Exactly N entries, each converted by the JSON library, which throws on a wrong type.
  if (!list.is_array() || list.size() != N) throw std::invalid_argument("array size");
  std::array<T, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = list.at(i).get<T>();
  return out;
}

ReadIdConventions ReadConventions(const json& doc) {
  ReadIdConventions c;
  const json& rules = doc.at("rules");
  // Every rule name is collected before the makers are read, so a maker naming a rule absent from
  // "rules" is rejected below.
  for (const auto& [name, rule] : rules.items())
    c.sources[name] = rule.at("source").get<std::string>();
  // The three named rules must all be present; at() throws otherwise.
  const json& device = rules.at(std::string(kDeviceCodeRule));
  for (const json& entry : device.at("largePage")) {
    // A code listed twice keeps its last entry.
    c.largePageMib[HexByte(entry.at("code"))] = entry.at("mib").get<std::uint32_t>();
  }
  for (const json& entry : device.at("smallPage")) {
    c.smallPage[HexByte(entry.at("code"))] = {entry.at("mib").get<std::uint32_t>(),
                                              entry.at("blockKib").get<std::uint32_t>()};
  }
  c.smallPageBytes = device.at("smallPageBytes").get<std::uint32_t>();
  const json& third = rules.at(std::string(kThirdByteRule));
  c.diesPerChipEnable = FixedArray<std::uint32_t, 4>(third.at("diesPerChipEnable"));
  c.cellTypes = FixedArray<std::string, 4>(third.at("cellTypes"));
  const json& fourth = rules.at(std::string(kFourthByteSlcRule));
  c.pageBytes = FixedArray<std::uint32_t, 4>(fourth.at("pageBytes"));
  c.blockKib = FixedArray<std::uint32_t, 4>(fourth.at("blockKib"));
  for (const json& maker : doc.at("makers")) {
    FlashMaker entry{maker.at("name").get<std::string>(), {}};
    for (const json& rule : maker.at("rules")) {
      const std::string name = rule.get<std::string>();
      if (!c.sources.contains(name)) throw std::invalid_argument("unknown rule " + name);
      entry.rules.insert(name);
    }
    c.makers[HexByte(maker.at("code"))] = std::move(entry);
  }
  return c;
}

std::vector<ToolFamily> ReadFamilies(const json& doc) {
  std::vector<ToolFamily> families;
  for (const json& f : doc.at("families")) {
    ToolFamily family{f.at("name").get<std::string>(),
                      f.at("field").get<std::string>() == "model",
                      f.at("key").get<std::string>(),
                      f.at("page").get<std::string>(),
                      {}};
    for (const json& tool : f.at("tools")) {
      family.tools.push_back(
          {tool.at("kind").get<std::string>(), tool.at("purpose").get<std::string>()});
    }
    families.push_back(std::move(family));
  }
  return families;
}

std::vector<SsdController> ReadSsdControllers(const json& doc) {
  std::vector<SsdController> list;
  for (const json& m : doc.at("models")) {
    // Patterns are upper-cased here so that SsdControllerOf can compare them with the upper-cased
    // model.
    list.push_back({platform::ToAsciiUpper(m.at("pattern").get<std::string>()),
                    m.at("vendor").get<std::string>(), m.at("model").get<std::string>()});
  }
  return list;
}

// Runs `read` over one data file, naming the file in any error.
template <typename Read>
auto ReadFile(std::string_view name, std::string_view text, Read read) {
  try {
    // The return type is whatever `read` returns.
    return read(json::parse(text));
  } catch (const std::exception& e) {
    // Catches std::exception as a whole, so JSON, stoul and invalid_argument errors all come out
    // the same way.
    throw KnowledgeError("data/service/" + std::string(name) + ": " + e.what());
  }
}

}  // namespace

Knowledge LoadKnowledge(const KnowledgeTexts& texts) {
  Knowledge k;
  k.conventions = ReadFile("read_id_conventions.json", texts.readIdConventions, ReadConventions);
  k.families = ReadFile("tools.json", texts.tools, ReadFamilies);
  k.ssdControllers = ReadFile("ssd_controllers.json", texts.ssdControllers, ReadSsdControllers);
  k.version = ReadFile("version.json", texts.version, [](const json& doc) {
    return VersionInfo{doc.at("current").get<std::string>(), doc.at("download").get<std::string>()};
  });
  return k;
}

std::vector<const ToolFamily*> FamiliesOf(const Knowledge& knowledge, std::string_view vendor,
                                          std::string_view model) {
  std::vector<const ToolFamily*> found;
  for (const ToolFamily& family : knowledge.families) {
    const std::string_view searched = family.matchesModel ? model : vendor;
    // Case-sensitive substring match, so an empty key matches every device. The pointers point
    // into knowledge.families and stay valid while it is unchanged.
    if (searched.find(family.key) != std::string_view::npos) found.push_back(&family);
  }
  return found;
}

const SsdController* SsdControllerOf(const Knowledge& knowledge, std::string_view productModel) {
  const std::string model = platform::ToAsciiUpper(productModel);
  for (const SsdController& entry : knowledge.ssdControllers) {
    // The first pattern found in file order wins, so an entry listed earlier shadows a later one
    // that also matches.
    if (model.find(entry.pattern) != std::string::npos) return &entry;
  }
  return nullptr;
}

}  // namespace zentrova::service
