#include "probes/makers.h"

#include <array>

#include "probes/tools_pages.h"

namespace zentrova::probes {

// Each maker's probe, in its own file.
void ProbePhison(ProbeContext& ctx);
void ProbeSmi(ProbeContext& ctx);
void ProbeUsbest(ProbeContext& ctx);
void ProbeIte(ProbeContext& ctx);
void ProbeSss(ProbeContext& ctx);
void ProbeChipsbank(ProbeContext& ctx);
void ProbeAlcorMp(ProbeContext& ctx);
void ProbeSkymedi(ProbeContext& ctx);
void ProbeSkymediUsb3(ProbeContext& ctx);
void ProbeICreate(ProbeContext& ctx);
void ProbeDm8261(ProbeContext& ctx);
void ProbeMicov(ProbeContext& ctx);
void ProbeInnostor(ProbeContext& ctx);

namespace {

consteval ToolsPage ToolsPageOf(std::string_view maker) {
  for (const ToolsPage& page : kToolsPages) {
    if (page.maker == maker) return page;
  }
  // Reached while compiling only: the build stops at the maker's line.
  throw "data/service/tools.json has no tools page for this maker";
}

consteval Maker Describe(std::string_view name, Probe probe) {
  return {name, probe, ToolsPageOf(name)};
}

constexpr auto kMakers = std::to_array<Maker>({
    Describe("phison", &ProbePhison),
    Describe("smi", &ProbeSmi),
    Describe("usbest", &ProbeUsbest),
    Describe("ite", &ProbeIte),
    Describe("sss", &ProbeSss),
    Describe("chipsbank", &ProbeChipsbank),
    Describe("alcormp", &ProbeAlcorMp),
    Describe("skymedi", &ProbeSkymedi),
    Describe("skymedi-usb3", &ProbeSkymediUsb3),
    Describe("icreate", &ProbeICreate),
    Describe("dm8261", &ProbeDm8261),
    Describe("micov", &ProbeMicov),
    Describe("innostor", &ProbeInnostor),
});

// Every page of the data file belongs to a maker of the table: a misspelt
// maker there stops the build here.
consteval bool EveryToolsPageHasItsMaker() {
  for (const ToolsPage& page : kToolsPages) {
    bool found = false;
    for (const Maker& maker : kMakers) found = found || maker.name == page.maker;
    if (!found) return false;
  }
  return true;
}
static_assert(EveryToolsPageHasItsMaker(), "data/service/tools.json names an unknown maker");

}  // namespace

std::span<const Maker> Makers() { return kMakers; }

const Maker* FindMaker(std::string_view name) {
  for (const Maker& maker : kMakers) {
    if (maker.name == name) return &maker;
  }
  return nullptr;
}

}  // namespace zentrova::probes
