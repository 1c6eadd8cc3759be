/*
 * Keeps observations in PostgreSQL through a pool of connections, each made on first use of its
 * slot, migrated and given every prepared statement. Each public call takes a free slot with Take,
 * holds it with a Lease that gives it back on scope exit, and runs its work in one transaction
 * through RunOn, where any database failure becomes StoreUnavailable. Write inserts the raw
 * observation and upserts one row per device into the per-device tables, keyed by the serial hash
 * or, without one, by the new observation's id, so the SELECTs count devices rather than reports.
 * Purge drops old rows from all these tables in one transaction; Problem reports the last write
 * failure or a failed health query.
 */
#include "service/stores/postgres_store.h"

#include <algorithm>
#include <pqxx/pqxx>

#include "service/capacity_verdicts.h"
#include "service/stores/schema.h"
#include "service/stores/without_password.h"

namespace zentrova::service {

namespace {

// Any number, the same in every instance: migrations run one at a time.
constexpr long long kMigrationLock = 0x5A454E54;
// The time-outs a connection gets unless its address sets them: seconds to
// connect, and milliseconds a statement may run.
constexpr int kConnectTimeoutSeconds = 3;
// Sent through the libpq options parameter as "-c statement_timeout=5000", percent-encoded in the
// address.
constexpr int kStatementTimeoutMs = 5000;

// The address with a connect time-out and a statement time-out added,
// unless it has its own.
std::string WithTimeouts(const std::string& url) {
  std::string out = url;
  const auto add = [&out](const std::string& parameter) {
    out += (out.find('?') == std::string::npos ? "?" : "&") + parameter;
  };
  if (url.find("connect_timeout=") == std::string::npos) {
    add("connect_timeout=" + std::to_string(kConnectTimeoutSeconds));
  }
  // Skipped when the address already has any options= parameter, whatever that sets.
  if (url.find("statement_timeout") == std::string::npos &&
      url.find("options=") == std::string::npos) {
    add("options=-c%20statement_timeout%3D" + std::to_string(kStatementTimeoutMs));
  }
  return out;
}

struct Prepared {
  const char* name;
  const char* sql;
};

// Prepared on every new connection under these names; the exec_prepared calls below must use the
// same names and parameter counts. The upserts' conflict keys hold device_key, so one device seen
// many times keeps one row whose last_seen only moves forward, even for reports that arrive out of
// order.
constexpr Prepared kStatements[] = {
    {"insert_observation",
     "INSERT INTO observations (kind, received_at, vid, pid, revision, vendor, product, max_power,"
     " controller_vendor, controller_model, flash_id, flash_count1, flash_count2, align, capacity,"
     " ssd_firmware, program_version, serial_hash, capacity_verdict, usable_bytes, claimed_bytes)"
     " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18,"
     " $19, $20, $21) RETURNING id"},
    {"upsert_controller",
     "INSERT INTO device_controllers (vid, pid, revision, device_key, controller_vendor,"
     " controller_model, last_seen) VALUES ($1, $2, $3, $4, $5, $6, $7)"
     " ON CONFLICT (vid, pid, revision, controller_vendor, controller_model, device_key)"
     " DO UPDATE SET last_seen = GREATEST(device_controllers.last_seen, excluded.last_seen)"},
    {"upsert_flash",
     "INSERT INTO device_flash (vid, pid, flash_id, device_key, last_seen)"
     " VALUES ($1, $2, $3, $4, $5) ON CONFLICT (vid, pid, flash_id, device_key)"
     " DO UPDATE SET last_seen = GREATEST(device_flash.last_seen, excluded.last_seen)"},
    {"controllers_of_revision",
     "SELECT controller_vendor, controller_model, COUNT(*) AS n FROM device_controllers"
     " WHERE vid = $1 AND pid = $2 AND revision = $3 GROUP BY controller_vendor, controller_model"
     " ORDER BY n DESC, controller_vendor, controller_model LIMIT $4"},
    {"controllers_of_any_revision",
     "SELECT controller_vendor, controller_model, COUNT(*) AS n FROM device_controllers"
     " WHERE vid = $1 AND pid = $2 GROUP BY controller_vendor, controller_model"
     " ORDER BY n DESC, controller_vendor, controller_model LIMIT $3"},
    {"upsert_ssd_controller",
     "INSERT INTO ssd_controllers (product_model, device_key, controller_vendor, controller_model,"
     " last_seen) VALUES ($1, $2, $3, $4, $5)"
     " ON CONFLICT (product_model, controller_vendor, controller_model, device_key)"
     " DO UPDATE SET last_seen = GREATEST(ssd_controllers.last_seen, excluded.last_seen)"},
    {"ssd_controllers",
     "SELECT controller_vendor, controller_model, COUNT(*) AS n FROM ssd_controllers"
     " WHERE product_model = $1 GROUP BY controller_vendor, controller_model"
     " ORDER BY n DESC, controller_vendor, controller_model LIMIT $2"},
    {"flash_ids",
     "SELECT flash_id, COUNT(*) AS n FROM device_flash WHERE vid = $1 AND pid = $2"
     " GROUP BY flash_id ORDER BY n DESC, flash_id LIMIT $3"},
    {"upsert_capacity",
     "INSERT INTO device_capacity (vid, pid, device_key, counterfeit, last_seen)"
     " VALUES ($1, $2, $3, $4, $5) ON CONFLICT (vid, pid, device_key, counterfeit)"
     " DO UPDATE SET last_seen = GREATEST(device_capacity.last_seen, excluded.last_seen)"},
    {"capacity_verdicts",
     "SELECT COUNT(DISTINCT device_key), COUNT(DISTINCT CASE WHEN counterfeit THEN device_key END)"
     " FROM device_capacity WHERE vid = $1 AND pid = $2"},
    {"health",
     "SELECT (SELECT max(version) FROM schema_migrations), (SELECT max(id) FROM observations)"},
    {"count_observations", "SELECT COUNT(*) FROM observations"},
    {"purge_observations", "DELETE FROM observations WHERE received_at < $1"},
    {"purge_controllers", "DELETE FROM device_controllers WHERE last_seen < $1"},
    {"purge_flash", "DELETE FROM device_flash WHERE last_seen < $1"},
    {"purge_ssd_controllers", "DELETE FROM ssd_controllers WHERE last_seen < $1"},
    {"purge_capacity", "DELETE FROM device_capacity WHERE last_seen < $1"},
};

// Passed as bytea, so a client's field reaches the column byte for byte, valid text or not;
// FromBytes reads such a column back.
pqxx::binarystring Bytes(const std::string& text) { return pqxx::binarystring(text); }

std::string FromBytes(const pqxx::field& field) { return pqxx::binarystring(field).str(); }

void Migrate(pqxx::connection& connection) {
  pqxx::work work(connection);
  // A transaction-level advisory lock: a second instance migrating at the same time waits here
  // until this transaction ends, then finds the versions already recorded.
  work.exec_params("SELECT pg_advisory_xact_lock($1)", kMigrationLock);
  work.exec(
      "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY,"
      " applied_at BIGINT NOT NULL)");
  for (const Migration& migration : PostgresMigrations()) {
    const pqxx::result applied =
        work.exec_params("SELECT 1 FROM schema_migrations WHERE version = $1", migration.version);
    // A version already recorded is skipped, so each migration's statements run once per database.
    if (!applied.empty()) continue;
    for (std::string_view sql : migration.statements) work.exec(std::string(sql));
    work.exec_params(
        "INSERT INTO schema_migrations (version, applied_at)"
        " VALUES ($1, EXTRACT(EPOCH FROM now())::BIGINT)",
        migration.version);
  }
  // All pending migrations and their version rows commit together; if a statement throws, the
  // uncommitted work rolls the whole set back.
  work.commit();
}

}  // namespace

// A slot of the pool, taken for one call and given back at its end.
class PostgresStore::Lease {
 public:
  Lease(PostgresStore& store, std::size_t slot) : store_(store), slot_(slot) {}
  // Gives the slot back however the call ends, exception included.
  ~Lease() { store_.Give(slot_); }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;

 private:
  PostgresStore& store_;
  std::size_t slot_;
};

PostgresStore::PostgresStore(std::string url) : url_(WithTimeouts(url)) {
  try {
    // A connection is made and migrated here, so an unusable address or database fails at
    // construction rather than on the first request.
    const Lease lease(*this, *Take(std::chrono::milliseconds(0)));
    Connection(0);
  } catch (const StoreUnavailable& e) {
    // Connection has already kept the password out of the message.
    throw StoreUnavailable(std::string("cannot use the PostgreSQL database: ") + e.what());
  }
}

PostgresStore::~PostgresStore() = default;

std::optional<std::size_t> PostgresStore::Take(std::chrono::milliseconds wait) {
  std::unique_lock lock(poolMutex_);
  const auto free = [this] { return std::find(busy_.begin(), busy_.end(), false); };
  // wait_for with a predicate returns false only when no slot freed up within wait; the first free
  // slot is then marked busy and its index in busy_ returned.
  if (!freed_.wait_for(lock, wait, [&] { return free() != busy_.end(); })) return std::nullopt;
  const auto slot = free();
  *slot = true;
  return static_cast<std::size_t>(slot - busy_.begin());
}

void PostgresStore::Give(std::size_t slot) {
  {
    std::lock_guard lock(poolMutex_);
    // The flag is cleared under the mutex and the waiter woken after releasing it.
    busy_[slot] = false;
  }
  freed_.notify_one();
}

pqxx::connection& PostgresStore::Connection(std::size_t slot) {
  auto& connection = connections_[slot];
  // An open connection is reused; a closed or missing one is replaced, running the migrations
  // again (each recorded version is skipped) and preparing every statement on the new connection.
  if (connection && connection->is_open()) return *connection;
  connection.reset();
  try {
    auto made = std::make_unique<pqxx::connection>(url_);
    Migrate(*made);
    for (const Prepared& statement : kStatements) made->prepare(statement.name, statement.sql);
    connection = std::move(made);
  } catch (const std::exception& e) {
    // The error text can hold the address; WithoutPassword keeps the password out of it.
    throw StoreUnavailable(WithoutPassword(e.what()));
  }
  return *connection;
}

// Runs `work` in one transaction; any database failure becomes
// StoreUnavailable, and a broken connection is dropped so that the next
// call on its slot connects again.
template <typename Work>
auto PostgresStore::RunOn(std::size_t slot, Work work) {
  // A reference, so the catch blocks can drop the slot's connection.
  auto& connection = connections_[slot];
  try {
    pqxx::work transaction(Connection(slot));
    auto result = work(transaction);
    transaction.commit();
    return result;
  } catch (const pqxx::broken_connection& e) {
    connection.reset();
    throw StoreUnavailable(std::string("the database connection was lost: ") + e.what());
  } catch (const pqxx::in_doubt_error& e) {
    connection.reset();
    throw StoreUnavailable(std::string("the database connection was lost: ") + e.what());
  } catch (const StoreUnavailable&) {
    throw;
  } catch (const std::exception& e) {
    // Other errors, such as a failed statement, keep an open connection; it is dropped only if it
    // has closed.
    if (connection && !connection->is_open()) connection.reset();
    throw StoreUnavailable(WithoutPassword(e.what()));
  }
}

template <typename Work>
auto PostgresStore::Run(Work work) {
  // Waits up to kAcquireWait for a free slot; when every slot stays taken the call fails as if the
  // database were down instead of blocking.
  const auto slot = Take(kAcquireWait);
  if (!slot) {
    throw StoreUnavailable("every database connection stayed busy for " +
                           std::to_string(kAcquireWait.count()) +
                           " s (the database does not answer)");
  }
  const Lease lease(*this, *slot);
  return RunOn(*slot, work);
}

void PostgresStore::Record(const Observation& o) {
  try {
    Write(o);
    // writes_ records each write's outcome; Problem reports its LastFailure.
    writes_.Succeeded();
  } catch (const StoreUnavailable& e) {
    writes_.Failed(e.what());
    throw;
  }
}

void PostgresStore::Write(const Observation& o) {
  Run([&](pqxx::work& w) {
    const pqxx::result inserted = w.exec_prepared(
        "insert_observation", o.kind, o.receivedAt, Bytes(o.vid), Bytes(o.pid), Bytes(o.revision),
        Bytes(o.vendor), Bytes(o.product), Bytes(o.maxPower), Bytes(o.controllerVendor),
        Bytes(o.controllerModel), Bytes(o.flashId), Bytes(o.flashCount1), Bytes(o.flashCount2),
        Bytes(o.align), Bytes(o.capacity), Bytes(o.ssdFirmware), Bytes(o.programVersion),
        o.serialHash, o.capacityVerdict, o.usableBytes, o.claimedBytes);
    // Without a serial hash each report is its own device: "obs:" plus the new row's id, e.g.
    // "obs:42", which no other report can share. With one, repeated reports of a device land on
    // the same per-device rows.
    const std::string deviceKey =
        o.serialHash.empty() ? "obs:" + inserted[0][0].as<std::string>() : o.serialHash;
    // A controller row needs both names; an SSD report's controller also counts toward its product
    // model.
    if (!o.controllerVendor.empty() && !o.controllerModel.empty()) {
      w.exec_prepared("upsert_controller", Bytes(o.vid), Bytes(o.pid), Bytes(o.revision), deviceKey,
                      Bytes(o.controllerVendor), Bytes(o.controllerModel), o.receivedAt);
      if (o.kind == kSsdReportKind) {
        w.exec_prepared("upsert_ssd_controller", Bytes(o.product), deviceKey,
                        Bytes(o.controllerVendor), Bytes(o.controllerModel), o.receivedAt);
      }
    }
    if (!o.flashId.empty()) {
      w.exec_prepared("upsert_flash", Bytes(o.vid), Bytes(o.pid), Bytes(o.flashId), deviceKey,
                      o.receivedAt);
    }
    // The conflict key includes counterfeit, so a device reported both ways has one row for each.
    if (!o.capacityVerdict.empty()) {
      w.exec_prepared("upsert_capacity", Bytes(o.vid), Bytes(o.pid), deviceKey,
                      IsCounterfeitVerdict(o.capacityVerdict), o.receivedAt);
    }
    // Run needs a value to return; this 0 is dropped.
    return 0;
  });
}

std::vector<ControllerCount> PostgresStore::Controllers(const std::string& vid,
                                                        const std::string& pid,
                                                        const std::string& revision) {
  return Run([&](pqxx::work& w) {
    // An empty revision selects counts over all revisions; rows come most-seen first, ties ordered
    // by names, at most kMaxListed of them.
    const pqxx::result rows =
        revision.empty()
            ? w.exec_prepared("controllers_of_any_revision", Bytes(vid), Bytes(pid), kMaxListed)
            : w.exec_prepared("controllers_of_revision", Bytes(vid), Bytes(pid), Bytes(revision),
                              kMaxListed);
    std::vector<ControllerCount> list;
    for (const auto& row : rows) {
      // n counts device keys, as each device has one row per controller.
      list.push_back({FromBytes(row[0]), FromBytes(row[1]), row[2].as<std::int64_t>()});
    }
    return list;
  });
}

std::vector<ControllerCount> PostgresStore::SsdControllers(const std::string& productModel) {
  return Run([&](pqxx::work& w) {
    std::vector<ControllerCount> list;
    for (const auto& row : w.exec_prepared("ssd_controllers", Bytes(productModel), kMaxListed)) {
      list.push_back({FromBytes(row[0]), FromBytes(row[1]), row[2].as<std::int64_t>()});
    }
    return list;
  });
}

std::vector<FlashIdCount> PostgresStore::FlashIds(const std::string& vid, const std::string& pid) {
  return Run([&](pqxx::work& w) {
    std::vector<FlashIdCount> list;
    for (const auto& row : w.exec_prepared("flash_ids", Bytes(vid), Bytes(pid), kMaxListed)) {
      list.push_back({FromBytes(row[0]), row[1].as<std::int64_t>()});
    }
    return list;
  });
}

CapacityVerdictCount PostgresStore::CapacityVerdicts(const std::string& vid,
                                                     const std::string& pid) {
  return Run([&](pqxx::work& w) {
    const pqxx::row row = w.exec_prepared1("capacity_verdicts", Bytes(vid), Bytes(pid));
    // The first count is every device with a verdict, the second those with a counterfeit one; a
    // device reported both ways counts once in each.
    return CapacityVerdictCount{row[0].as<std::int64_t>(), row[1].as<std::int64_t>()};
  });
}

// Waits only the given time for a slot, not kAcquireWait, so a health check answers within it.
std::optional<std::string> PostgresStore::Problem(std::chrono::milliseconds wait) {
  const auto slot = Take(wait);
  if (!slot) {
    return "the observation store did not answer within " + std::to_string(wait.count()) + " ms";
  }
  const Lease lease(*this, *slot);
  // A failed last write is reported before the database is asked, even when it would answer now.
  if (auto failure = writes_.LastFailure()) return "the last write failed: " + *failure;
  try {
    // RunOn, since this call already holds a slot; Run would take a second one.
    RunOn(*slot, [](pqxx::work& w) { return w.exec_prepared("health").size(); });
  } catch (const StoreUnavailable& e) {
    return e.what();
  }
  return std::nullopt;
}

std::int64_t PostgresStore::ObservationCount() {
  return Run(
      [](pqxx::work& w) { return w.exec_prepared("count_observations")[0][0].as<std::int64_t>(); });
}

std::int64_t PostgresStore::Purge(std::int64_t cutoff) {
  return Run([&](pqxx::work& w) {
    // Only removed observations are counted; the per-device rows go by last_seen, all in the same
    // transaction.
    const std::int64_t removed = w.exec_prepared("purge_observations", cutoff).affected_rows();
    w.exec_prepared("purge_controllers", cutoff);
    w.exec_prepared("purge_flash", cutoff);
    w.exec_prepared("purge_ssd_controllers", cutoff);
    w.exec_prepared("purge_capacity", cutoff);
    return removed;
  });
}

}  // namespace zentrova::service
