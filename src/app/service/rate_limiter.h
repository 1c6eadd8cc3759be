#pragma once
// A token bucket per client: `perSecond` requests a second on average, up
// to `burst` at once. Clients are known only by their address, kept in
// memory while they are active and never written anywhere.

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zentrova::service_server {

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  // perSecond 0: no limit.
  RateLimiter(double perSecond, double burst) : perSecond_(perSecond), burst_(burst) {}

  bool Allow(const std::string& client, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double tokens;
    Clock::time_point last;
  };
  void ForgetIdle(Clock::time_point now);

  double perSecond_;
  double burst_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace zentrova::service_server
