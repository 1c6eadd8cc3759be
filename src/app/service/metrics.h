#pragma once
// The server's counters, shown at /metrics in the Prometheus text format:
// requests by kind, a latency histogram, observations stored, store errors
// and rate-limited requests.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "service/service.h"

namespace zentrova::service_server {

class Metrics {
 public:
  static constexpr std::array<double, 12> kBucketsSeconds = {
      0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1.0, 2.5};

  void Count(service::RequestKind kind, double seconds, bool stored, bool storeError);
  void CountRateLimited() { rateLimited_.fetch_add(1, std::memory_order_relaxed); }
  void CountOther(double seconds);  // /healthz, /metrics and refused requests

  std::int64_t ObservationsStored() const { return stored_.load(); }
  std::string Text() const;

 private:
  void Observe(double seconds);

  std::array<std::atomic<std::int64_t>, service::kRequestKindCount> requests_{};
  std::array<std::atomic<std::int64_t>, kBucketsSeconds.size()> buckets_{};
  std::atomic<std::int64_t> latencyCount_{0};
  std::atomic<std::int64_t> latencyMicros_{0};
  std::atomic<std::int64_t> other_{0};
  std::atomic<std::int64_t> stored_{0};
  std::atomic<std::int64_t> storeErrors_{0};
  std::atomic<std::int64_t> rateLimited_{0};
};

}  // namespace zentrova::service_server
