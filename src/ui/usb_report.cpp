/*
 * Builds the text of a USB flash disk's report for one row of the drive table. Compose takes the
 * controller block from the row's probe results when a controller model is set; otherwise it asks
 * the web service, with a table of fallbacks for answers that don't name the row's vendor. Flash
 * vendor text is first looked up across all rows and only then requested, and a requested line is
 * usually written back into the row, so a later report for the same flash ID reuses it. Lines
 * wraps the block in the fixed device lines.
 */
#include "ui/usb_report.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/text.h"
#include "net/query_texts.h"
#include "net/service_requests.h"
#include "platform/ascii_case.h"
#include "probes/makers.h"

namespace zentrova::ui {

namespace {

using core::FormatLabel;
using core::ReplaceAll;
using core::Row;
using net::ServiceRequest;

// Added after the model of a fallback whose fakeWarning is set, and only when FakeWarning's test
// holds.
constexpr std::string_view kFakeWarning = "(Suspected fake Kingston products!)";
constexpr std::string_view kGetFail = "Get fail, please re-plug the flash disk!";

// The folder of the maker's site that holds the tools pages.
constexpr std::string_view kToolsFolder = "/tools/mass/";

// Whether a fallback's flash part tries the offline line and the table lookup before the request,
// or sends only the request.
enum class FlashPart { kLookupAndQuery, kQueryOnly };

// What the report says of a controller whose maker the probes named but
// the web service did not recognise.
struct Fallback {
  std::string_view maker;  // its name in the makers' table
  std::string_view model;
  bool fakeWarning;
  FlashPart flash;
  ServiceRequest request;
};

// Order matters: VendorFallbacks lets each matching entry replace the block, so the last match
// wins. The two entries with fakeWarning have no line break in their model, because FallbackBlock
// appends the warning and the break.
constexpr std::array<Fallback, 5> kFallbacks = {{
    {"alcormp", "AU698x/FCxx08/SCx08 Help?", true, FlashPart::kLookupAndQuery,
     ServiceRequest::kFlashAlcorMp},
    {"micov", "MW8209/MW8219/MXT8208", true, FlashPart::kQueryOnly, ServiceRequest::kFlashMicov},
    {"skymedi", "SK6211/SK6281\r\n", false, FlashPart::kQueryOnly, ServiceRequest::kFlashSkymedi},
    {"icreate", "i5188/I5128\r\n", false, FlashPart::kQueryOnly, ServiceRequest::kFlashICreate},
    {"sss", "unknown\r\n", false, FlashPart::kQueryOnly, ServiceRequest::kFlashSss},
}};

// The tools page of a fallback's maker.
const probes::ToolsPage& ToolsOf(const Fallback& fallback) {
  // FindMaker's result is dereferenced unchecked, so every maker name in kFallbacks must be in the
  // makers' table.
  return probes::FindMaker(fallback.maker)->tools;
}

// The address of a tools page under the maker's site.
std::string ToolsPath(std::string_view page) {
  return std::string(kToolsFolder) + std::string(page) + "/";
}

// An answer counts only if it holds a '#'; any other reply, an empty one included, yields no flash
// text.
bool HasAnswer(const std::string& answer) { return core::Contains(answer, "#"); }

// The texts of the "Device vendor" and "Device model" lines.
struct DeviceTexts {
  std::string vendor;
  std::string model;
};

class UsbReport {
 public:
  UsbReport(const Services& s, const ReportInputs& in)
      : s_(s), in_(in), row_(s.state.core.table.row(in.rowIndex)) {
    // These start as the row's vendor and product strings; FakeWarning may upper-case them before
    // Lines prints them.
    texts_ = {row_[core::VendorString], row_[core::ProductString]};
  }

  std::string Compose() {
    // The block is built before the VID check, so its web requests and row changes happen even
    // when the failure text is returned.
    const std::string block = row_[core::ControllerModel].empty() ? ServiceBlock() : ProbedBlock();
    s_.view.ShowPaneText("");
    if (row_[core::VidText].empty()) return std::string(kGetFail);
    return Lines(block);
  }

 private:
  std::string Send(ServiceRequest request, const std::string& address) {
    return net::SendServiceRequest({s_.state.net, s_.state.core, s_.web}, request, address);
  }

  std::string Lookup() const {
    return LookupFlashVendorLine(s_.state.core.table, row_[core::FlashId]);
  }

  // Case A: the probes named the controller model.
  std::string ProbedBlock() {
    // Runs first so that the model and firmware it may rewrite are the ones printed below and
    // matched by ToolsLinks.
    ApplySmiRule();
    std::string block = FormatLabel("Controller      ") + row_[core::ControllerVendor] + "\r\n" +
                        FormatLabel("Controller model") + row_[core::ControllerModel] + "\r\n";
    if (!row_[core::FlashId].empty()) block += FlashVendorLineOrQuery();
    block += in_.offlineFlashLine;
    if (!row_[core::MpInfo].empty()) block += row_[core::MpInfo] + "\r\n";
    block += FirmwareLine();
    block += "\r\n";
    block += ToolsLinks();
    return block;
  }

  void ApplySmiRule() {
    // For a vendor containing SMI, the model is kept only when it contains "3" and the firmware
    // contains "ISP". Otherwise the model becomes "miss" and the firmware is cleared, so
    // FirmwareLine prints at most the date.
    if (!core::Contains(row_[core::ControllerVendor], "SMI")) return;
    const bool ispModel = core::Contains(row_[core::ControllerModel], "3") &&
                          core::Contains(row_[core::ControllerFirmware], "ISP");
    if (ispModel) return;
    row_[core::ControllerModel] = "miss";
    row_[core::ControllerFirmware].clear();
  }

  std::string FlashVendorLineOrQuery() {
    // Lookup scans all rows, this one included, so a line stored by an earlier report is reused
    // without a request.
    const std::string line = Lookup();
    if (!line.empty()) return line;
    std::string answer = Send(ServiceRequest::kFlashCaseA, in_.flashQuery);
    if (!HasAnswer(answer)) return {};
    // Example: the answer "#A@B#" becomes "A\r\nB": the '#' signs are dropped, '@' turns into a
    // line break, and the result is trimmed.
    answer = core::Trim(ReplaceAll(ReplaceAll(answer, "#", ""), "@", "\r\n"));
    row_[core::FlashVendorLine] = FormatLabel("Flash Vendor") + answer + "\r\n";
    return row_[core::FlashVendorLine];
  }

  std::string FirmwareLine() const {
    const std::string& firmware = row_[core::ControllerFirmware];
    const std::string& date = row_[core::FirmwareDate];
    // The firmware is padded to 14 columns with the date on the same line; a date alone gets its
    // own "FW Date" label.
    if (!firmware.empty() && !date.empty()) {
      return FormatLabel("Firmware") + core::PadRight(firmware, 14) + "FW Date:  " + date + "\r\n";
    }
    if (!firmware.empty()) return FormatLabel("Firmware") + core::PadRight(firmware, 14) + "\r\n";
    if (!date.empty()) return FormatLabel("FW Date") + date + "\r\n";
    return {};
  }

  // A link to each tools page whose maker matches the row's controller,
  // each page once (two makers may share a page and a key).
  std::string ToolsLinks() const {
    std::vector<std::string_view> pages;
    for (const probes::Maker& maker : probes::Makers()) {
      const probes::ToolsPage& tools = maker.tools;
      // A maker's key is looked for in the model when its tools page says so, otherwise in the
      // vendor.
      const core::Field field = tools.matchesModel ? core::ControllerModel : core::ControllerVendor;
      if (!core::Contains(row_[field], tools.key)) continue;
      // Pages keep the order of the makers' table; a page already taken is skipped.
      if (std::find(pages.begin(), pages.end(), tools.page) == pages.end())
        pages.push_back(tools.page);
    }
    std::string links;
    for (std::string_view page : pages) links += ToolsAddress(ToolsPath(page));
    return links;
  }

  std::string ToolsAddress(std::string_view path) const {
    return FormatLabel("Tools") + s_.state.net.makerSite + std::string(path);
  }

  // Case B: the web service is asked what the controller is.
  std::string ServiceBlock() {
    const std::string answer =
        ReplaceAll(Send(ServiceRequest::kIdentity, in_.identityQuery), "#", "\r\n");
    const std::string& vendor = row_[core::ControllerVendor];
    // Without a probed vendor there is nothing to check the answer against, so it is used as it
    // is.
    if (vendor.empty()) return answer;
    const std::size_t at = answer.find(vendor);
    // The vendor must first occur after the answer's first character; a find at position 0 counts
    // as absent.
    if (at != std::string::npos && at >= 1) return WithFlashBeforeTools(answer);
    return VendorFallbacks(answer);
  }

  std::string WithFlashBeforeTools(const std::string& answer) {
    std::string flashText;
    if (!row_[core::FlashId].empty()) flashText = FlashTextForServiceBlock();
    // Every "Tools" gets the flash text and a line break put before it; with no flash text only
    // the break is added. Each "\r\nFlash Vendor" then loses its break.
    const std::string block = ReplaceAll(answer, "Tools", flashText + "\r\nTools");
    return ReplaceAll(block, "\r\nFlash Vendor", "Flash Vendor");
  }

  std::string FlashTextForServiceBlock() {
    const std::string line = Lookup();
    // Unlike case A, the answer is not trimmed and the stored line has no closing break; one is
    // added only to the returned text.
    if (!line.empty()) return line + "\r\n";
    const std::string answer = Send(ServiceRequest::kFlashCaseB, in_.flashQuery);
    if (!HasAnswer(answer)) return {};
    row_[core::FlashVendorLine] =
        FormatLabel("Flash Vendor") + ReplaceAll(ReplaceAll(answer, "#", ""), "@", "\r\n");
    return row_[core::FlashVendorLine] + "\r\n";
  }

  std::string VendorFallbacks(const std::string& answer) {
    std::string block = answer;
    // Each fallback whose maker's tools key occurs in the vendor replaces the block; with no match
    // the service answer is kept.
    for (const Fallback& fallback : kFallbacks) {
      if (core::Contains(row_[core::ControllerVendor], ToolsOf(fallback).key))
        block = FallbackBlock(fallback);
    }
    return block;
  }

  std::string FallbackBlock(const Fallback& fallback) {
    std::string warning;
    // Called before the block is built because it upper-cases the device texts that Lines prints.
    if (fallback.fakeWarning) warning = FakeWarning();
    std::string block = FormatLabel("Controller      ") + row_[core::ControllerVendor] + "\r\n" +
                        FormatLabel("Controller model") + std::string(fallback.model);
    if (fallback.fakeWarning) block += warning + "\r\n";
    block += row_[core::FlashId].empty() ? "\r\n" : FallbackFlashPart(fallback);
    // Trace: a kQueryOnly fallback with a flash ID gets its flash part (ending in two breaks) and
    // one more break; without a flash ID it gets two breaks. A kLookupAndQuery fallback gets only
    // its flash part or a single break.
    if (fallback.flash != FlashPart::kLookupAndQuery) block += "\r\n";
    block += ToolsAddress(ToolsPath(ToolsOf(fallback).page));
    return block;
  }

  // The upper-cased vendor and product texts go into the report's lines.
  std::string FakeWarning() {
    texts_.vendor = platform::ToAsciiUpper(texts_.vendor);
    texts_.model = platform::ToAsciiUpper(texts_.model);
    // Fake when the VID text is exactly "0951", the upper-cased vendor equals the name exactly, or
    // the upper-cased model contains the product text.
    const bool fake = row_[core::VidText] == "0951" || texts_.vendor == "KINGSTON" ||
                      core::Contains(texts_.model, "DATATRAVELER");
    return fake ? std::string(kFakeWarning) : std::string();
  }

  std::string FallbackFlashPart(const Fallback& fallback) {
    const std::string address = net::WithZdfxMark(in_.flashQuery);
    if (fallback.flash == FlashPart::kQueryOnly) {
      const std::string answer = Send(fallback.request, address);
      if (!HasAnswer(answer)) return {};
      // This answer is not stored in the row, so a later lookup can't reuse it.
      return FormatLabel("Flash Vendor") + ReplaceAll(ReplaceAll(answer, "#", ""), "@", "\r\n") +
             "\r\n\r\n";
    }
    std::string part;
    // The offline line comes first and stays even when the lookup and the request give nothing.
    if (!in_.offlineFlashLine.empty()) part += in_.offlineFlashLine + "\r\n";
    const std::string line = Lookup();
    if (!line.empty()) return part + line;
    std::string answer = Send(fallback.request, address);
    if (!HasAnswer(answer)) return part;
    // Here both '#' and '@' become line breaks before the text is trimmed and stored.
    answer = core::Trim(ReplaceAll(ReplaceAll(answer, "#", "\r\n"), "@", "\r\n"));
    row_[core::FlashVendorLine] = FormatLabel("Flash Vendor") + answer + "\r\n";
    return part + row_[core::FlashVendorLine];
  }

  std::string Lines(const std::string& block) const {
    const AppState& state = s_.state;
    std::string text;
    // "Protocol" and "OS Version" come from the shared UI state rather than the row. The
    // aligned-state line appears only when its text is non-empty.
    text += FormatLabel("Logical drive") + core::PadColumn(in_.letter + ":\\", 15) +
            "Capacity:  " + in_.capacityText + "\r\n";
    text += FormatLabel("Device ID") + "VID = " + row_[core::VidText] +
            "     PID = " + row_[core::PidText] + "\r\n";
    text += FormatLabel("Device SN") + row_[core::SerialNumber] + "\r\n";
    text += FormatLabel("Device version") + row_[core::RevisionString] + "\r\n\r\n";
    text += FormatLabel("Device vendor") + texts_.vendor + "\r\n";
    text += FormatLabel("Device model") + texts_.model + "\r\n";
    text += FormatLabel("Protocol") + state.ui.usbVersionText + "\r\n";
    text += FormatLabel("Max power") + in_.powerText + row_[core::UnusedField19] + "\r\n\r\n";
    text += FormatLabel("Partition type") + core::PadColumn(in_.partitionText, 15) +
            FormatLabel("Device active") + in_.deviceActive + "\r\n";
    if (!in_.alignedText.empty()) text += FormatLabel("Aligned state") + in_.alignedText + "\r\n";
    text += "\r\n" + block + "\r\n";
    text += FormatLabel("OS Version") + state.ui.windowsVersion;
    text += VersionNoticeText(state.net.versionNotice);
    return text;
  }

  const Services& s_;
  const ReportInputs& in_;
  Row& row_;
  DeviceTexts texts_;
};

}  // namespace

// Rows without a stored line are skipped even when their flash ID matches. Callers here only look
// up a non-empty flash ID.
std::string LookupFlashVendorLine(const core::DriveTable& table, const std::string& flashId) {
  for (std::size_t i = 0; i < core::kRowCount; ++i) {
    const Row& row = table.row(i);
    if (row[core::FlashId] == flashId && !row[core::FlashVendorLine].empty()) {
      return row[core::FlashVendorLine];
    }
  }
  return {};
}

std::string ComposeUsbReport(const Services& s, const ReportInputs& in) {
  // A fresh UsbReport is built for each call, so its device texts start again from the row.
  return UsbReport(s, in).Compose();
}

}  // namespace zentrova::ui
