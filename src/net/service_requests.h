#pragma once
// The requests the reports send to the maker's web service, each with the
// line it leaves in the log file (debug switch only): prefix, address,
// middle text, answer, end text.

#include <string>

#include "core/core_state.h"
#include "net/net_state.h"
#include "net/query_texts.h"
#include "platform/platform.h"

namespace zentrova::net {

enum class ServiceRequest {
  kIdentity,      // the report of a USB disk whose controller model is unknown
  kFlashCaseB,    // ... whose controller the service knows
  kFlashCaseA,    // the report of a USB disk with a controller model
  kFlashAlcorMp,  // the vendor fallbacks, with the ZDFX mark
  kFlashMicov,
  kFlashSkymedi,
  kFlashICreate,
  kFlashSss,
  kVersionCheck,
  kSsdQuery,
  kSsdReport,
  kCapacityReport,  // what a capacity verification found
};

// What a request works with: the service state, the core (log file,
// status log, diagnostics) and the web client.
struct ServiceLink {
  NetState& net;
  core::CoreState& core;
  platform::Web& web;
};

// Sends one request and writes its debug line; returns the answer or an
// error text (never throws, never fails).
std::string SendServiceRequest(const ServiceLink& link, ServiceRequest request,
                               const std::string& address);

// The version check of every report: rewrites the site address to the
// report host, and while no version notice is kept posts "Check the latest
// version", asks the service and keeps an answer that holds "#" (each "#"
// turned into "\r\n") as the notice.
void CheckVersion(const ServiceLink& link, platform::SystemInfo& clock);

// Sends the SSD report once per process, when the row names a controller
// vendor. The answer is not used; a failed report counts as sent.
void SendSsdReportOnce(const ServiceLink& link, const core::Row& row,
                       const std::string& ssdReportAddress);

// Tells the service what a capacity verification found of the row's disk,
// so that it learns which devices are sold with a false capacity. The
// answer is not used. Returns whether the service answered.
bool SendCapacityReport(const ServiceLink& link, const core::Row& row, const CapacityFacts& facts);

}  // namespace zentrova::net
