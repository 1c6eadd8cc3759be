#pragma once
// Whether a store's last write failed, and why: a store that cannot write
// (a full disk, a damaged file, a database that is gone) is not healthy
// even when it can still read.

#include <mutex>
#include <optional>
#include <string>

namespace zentrova::service {

class WriteStatus {
 public:
  void Succeeded() {
    std::lock_guard lock(mutex_);
    failure_.reset();
  }
  void Failed(std::string why) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(why);
  }
  // Why the last write failed; nothing when it succeeded (or none was made).
  std::optional<std::string> LastFailure() const {
    std::lock_guard lock(mutex_);
    return failure_;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> failure_;
};

}  // namespace zentrova::service
