/*
 * Keeps a token bucket per client behind one mutex: a new client starts with burst tokens, and
 * each allowed request spends one. Past 10000 tracked clients, buckets that would be full again
 * are erased, since a new bucket would start the same.
 */
#include "app/service/rate_limiter.h"

#include <algorithm>

namespace zentrova::service_server {

namespace {
// Past this many clients, the ones whose bucket is full again are dropped.
constexpr std::size_t kMaxTracked = 10000;
}  // namespace

bool RateLimiter::Allow(const std::string& client, Clock::time_point now) {
  if (perSecond_ <= 0) return true;
  std::lock_guard lock(mutex_);
  if (buckets_.size() > kMaxTracked) ForgetIdle(now);
  auto [it, fresh] = buckets_.try_emplace(client, Bucket{burst_, now});
  Bucket& bucket = it->second;
  if (!fresh) {
    const double elapsed = std::chrono::duration<double>(now - bucket.last).count();
    // Refill is the elapsed time times the rate, capped at burst: at 20 a second with burst 40, an
    // empty bucket holds 10 tokens after 0.5 s.
    bucket.tokens = std::min(burst_, bucket.tokens + elapsed * perSecond_);
    bucket.last = now;
  }
  if (bucket.tokens < 1.0) return false;
  bucket.tokens -= 1.0;
  return true;
}

void RateLimiter::ForgetIdle(Clock::time_point now) {
  std::erase_if(buckets_, [&](const auto& entry) {
    const double elapsed = std::chrono::duration<double>(now - entry.second.last).count();
    return entry.second.tokens + elapsed * perSecond_ >= burst_;
  });
}

}  // namespace zentrova::service_server
