#pragma once
// The answers to the program's requests. An answer is one line of text:
// "#" and "@" separate its lines (the client turns them into line breaks),
// so no line break is ever sent. What the client relies on:
// - every valid answer holds "#";
// - an identity answer that names a controller starts with the label
//   "Controller      : " and the controller vendor, so the vendor stands at
//   index 1 or more (the client then takes the answer as the service's
//   knowledge), and holds one "Tools" line, before which the client puts
//   the flash vendor line;
// - an identity answer may warn, in a "Capacity check" line before the
//   "Tools" line, that devices with the same VID/PID were found to hold
//   less than they claim;
// - a version notice holds "update now" when a newer version is out.
// An answer that has nothing to say holds no "#": the client then keeps its
// own lines (the identity answer is shown as it is, "#" or not).

#include <string>
#include <string_view>
#include <vector>

#include "service/knowledge.h"
#include "service/observation_store.h"
#include "service/query.h"

namespace zentrova::service {

// `origin` is "http://" + the host the request was sent to: the addresses
// of the answer point back at this service. `verdicts` are the capacity
// verdicts reported for the query's VID/PID.
std::string IdentityAnswer(const Knowledge& knowledge, const ServiceQuery& query,
                           const std::vector<ControllerCount>& observed,
                           const CapacityVerdictCount& verdicts, std::string_view origin);
std::string FlashAnswer(const Knowledge& knowledge, const ServiceQuery& query);
std::string VersionAnswer(const Knowledge& knowledge, const ServiceQuery& query);
// The controller of an SSD model: the shipped knowledge first, else the
// controllers that other users' SSD reports named for the same model.
std::string SsdAnswer(const Knowledge& knowledge, const ServiceQuery& query,
                      const std::vector<ControllerCount>& observed);
std::string SsdReportAnswer();
std::string CapacityReportAnswer();

// A text that a client reported, made safe to place in an answer: the
// separators "#" and "@", control bytes and the "Tools" mark are taken out,
// and it is cut to a sane length.
std::string AnswerSafe(std::string_view reported);

// The tools page address of the families of a controller, or the index of
// the tool pages when no family matches.
std::string ToolsAddress(const Knowledge& knowledge, std::string_view vendor,
                         std::string_view model, std::string_view origin);

// -1, 0 or 1 as the dotted version a is older, equal or newer than b
// (numbers compared part by part; a missing part counts as 0).
int CompareVersions(std::string_view a, std::string_view b);

}  // namespace zentrova::service
