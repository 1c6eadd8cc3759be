#pragma once
// The observations: every identity, flash, SSD and capacity request is a
// report of a real device, kept in a store. One interface, two stores: SQLite for one
// machine, PostgreSQL for several service instances that share a database.
//
// A serial number never reaches a store: the caller gives its keyed hash.
// Client addresses are not part of an observation.

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zentrova::service {

struct Observation {
  std::string kind;             // KindName of the request
  std::int64_t receivedAt = 0;  // seconds since the epoch
  std::string vid, pid, revision, vendor, product, maxPower;
  std::string controllerVendor, controllerModel;
  std::string flashId, flashCount1, flashCount2, align, capacity;
  std::string ssdFirmware, programVersion;
  std::string serialHash;  // keyed hash of the serial number; empty when it was empty
  // A capacity report's verdict and byte counts; empty for other kinds.
  std::string capacityVerdict, usableBytes, claimedBytes;
};

// The kind of an SSD report observation: it names the disk's controller.
inline constexpr const char* kSsdReportKind = "ssd_report";

// How many devices of one kind were seen with a controller (or flash ID).
// Devices are told apart by their serial hash; observations without a
// serial number count one each.
struct ControllerCount {
  std::string vendor;
  std::string model;
  std::int64_t devices = 0;
};

struct FlashIdCount {
  std::string flashId;
  std::int64_t devices = 0;
};

// How many devices of one VID/PID had their capacity verified, and how many
// of them hold less than they claim (a device counts as counterfeit when
// any of its reports said so). Devices are told apart as for controllers.
struct CapacityVerdictCount {
  std::int64_t verifiedDevices = 0;
  std::int64_t counterfeitDevices = 0;
};

// The store cannot be reached (the database is down, the file cannot be
// written): the service answers 503 and nothing is acknowledged.
class StoreUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ObservationStore {
 public:
  virtual ~ObservationStore() = default;

  // Stores the observation durably before it returns: once the answer
  // leaves, the observation is kept. Throws StoreUnavailable.
  virtual void Record(const Observation& observation) = 0;

  // Controllers seen with vid/pid and revision, most devices first; with
  // an empty revision, any revision.
  virtual std::vector<ControllerCount> Controllers(const std::string& vid, const std::string& pid,
                                                   const std::string& revision) = 0;

  // Controllers that SSD reports named for a product model, most devices first.
  virtual std::vector<ControllerCount> SsdControllers(const std::string& productModel) = 0;

  // Flash IDs seen with vid/pid (any revision), most devices first.
  virtual std::vector<FlashIdCount> FlashIds(const std::string& vid, const std::string& pid) = 0;

  // The capacity verdicts reported for vid/pid (any revision).
  virtual CapacityVerdictCount CapacityVerdicts(const std::string& vid, const std::string& pid) = 0;

  virtual std::int64_t ObservationCount() = 0;

  // Removes what was last seen before `cutoff`; returns the observations removed.
  virtual std::int64_t Purge(std::int64_t cutoff) = 0;

  // Why the store cannot take observations now, or nothing when it can:
  // the last write failed, a cheap read fails, or the store did not answer
  // within `wait` (a call in progress hangs).
  virtual std::optional<std::string> Problem(std::chrono::milliseconds wait) = 0;
};

// At most this many controllers or flash IDs are listed.
inline constexpr int kMaxListed = 10;

}  // namespace zentrova::service
