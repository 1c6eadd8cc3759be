#pragma once
// One mass-storage interface over FunctionFS: writes its descriptors and
// strings to ep0, opens the bulk endpoints and answers the class requests
// of ep0 (Get Max LUN, Bulk-Only Mass Storage Reset) on a thread of its own.

#include <string>
#include <thread>

namespace zentrova::vm {

class FunctionFs {
 public:
  // `dir`: the mounted FunctionFS instance. Throws std::runtime_error.
  explicit FunctionFs(const std::string& dir);
  ~FunctionFs();
  FunctionFs(const FunctionFs&) = delete;
  FunctionFs& operator=(const FunctionFs&) = delete;

  int BulkIn() const { return in_; }
  int BulkOut() const { return out_; }

 private:
  int ep0_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::thread control_;
};

}  // namespace zentrova::vm
