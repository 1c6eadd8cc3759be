/*
 * Counts requests and their latencies in atomic counters that request threads update without a
 * lock, and renders them as Prometheus text for /metrics. Count and CountOther each bump one
 * request counter and then call Observe, which feeds the histogram, the latency count and the
 * summed microseconds. Text loads each counter on its own, so a scrape taken while requests run
 * may mix values from slightly different moments. Relaxed ordering is enough because no counter is
 * used to order access to other data.
 */
#include "app/service/metrics.h"

#include "core/text.h"

namespace zentrova::service_server {

void Metrics::Observe(double seconds) {
  // Buckets are cumulative, as Prometheus le buckets require: 0.003 s increments every bound at or
  // above it, 0.005 through 2.5, which is nine buckets.
  for (std::size_t i = 0; i < kBucketsSeconds.size(); ++i) {
    if (seconds <= kBucketsSeconds[i]) buckets_[i].fetch_add(1, std::memory_order_relaxed);
  }
  latencyCount_.fetch_add(1, std::memory_order_relaxed);
  // The sum is kept in whole microseconds, truncated: 0.0012345 s adds 1234, and Text divides by
  // 1e6 to show seconds again.
  latencyMicros_.fetch_add(static_cast<std::int64_t>(seconds * 1e6), std::memory_order_relaxed);
}

void Metrics::Count(service::RequestKind kind, double seconds, bool stored, bool storeError) {
  // kind indexes requests_ directly, so it must be below kRequestKindCount.
  requests_[static_cast<std::size_t>(kind)].fetch_add(1, std::memory_order_relaxed);
  if (stored) stored_.fetch_add(1, std::memory_order_relaxed);
  if (storeError) storeErrors_.fetch_add(1, std::memory_order_relaxed);
  Observe(seconds);
}

void Metrics::CountOther(double seconds) {
  other_.fetch_add(1, std::memory_order_relaxed);
  Observe(seconds);
}

std::string Metrics::Text() const {
  std::string text =
      "# HELP zentrova_service_requests_total Requests answered, by kind.\n"
      "# TYPE zentrova_service_requests_total counter\n";
  for (std::size_t i = 0; i < service::kRequestKindCount; ++i) {
    text += "zentrova_service_requests_total{kind=\"" +
            std::string(service::RequestKindName(static_cast<service::RequestKind>(i))) + "\"} " +
            std::to_string(requests_[i].load()) + "\n";
  }
  // Answers that never reach the service (refusals, /healthz, /metrics) share this one row.
  text += "zentrova_service_requests_total{kind=\"other\"} " + std::to_string(other_.load()) + "\n";
  text +=
      "# HELP zentrova_service_request_duration_seconds Time from request to answer.\n"
      "# TYPE zentrova_service_request_duration_seconds histogram\n";
  for (std::size_t i = 0; i < kBucketsSeconds.size(); ++i) {
    text += core::Format("zentrova_service_request_duration_seconds_bucket{le=\"%g\"} %lld\n",
                         kBucketsSeconds[i], static_cast<long long>(buckets_[i].load()));
  }
  // Loaded once so that the +Inf bucket and _count print the same total, even though the finite
  // buckets were read earlier and may lag behind it.
  const long long count = latencyCount_.load();
  text +=
      core::Format("zentrova_service_request_duration_seconds_bucket{le=\"+Inf\"} %lld\n", count);
  text += core::Format("zentrova_service_request_duration_seconds_sum %.6f\n",
                       static_cast<double>(latencyMicros_.load()) / 1e6);
  text += core::Format("zentrova_service_request_duration_seconds_count %lld\n", count);
  text +=
      "# HELP zentrova_service_observations_stored_total Observations stored and acknowledged.\n"
      "# TYPE zentrova_service_observations_stored_total counter\n"
      "zentrova_service_observations_stored_total " +
      std::to_string(stored_.load()) + "\n";
  text +=
      "# HELP zentrova_service_store_errors_total Requests the store could not serve.\n"
      "# TYPE zentrova_service_store_errors_total counter\n"
      "zentrova_service_store_errors_total " +
      std::to_string(storeErrors_.load()) + "\n";
  text +=
      "# HELP zentrova_service_rate_limited_total Requests refused by the per-client limit.\n"
      "# TYPE zentrova_service_rate_limited_total counter\n"
      "zentrova_service_rate_limited_total " +
      std::to_string(rateLimited_.load()) + "\n";
  return text;
}

}  // namespace zentrova::service_server
