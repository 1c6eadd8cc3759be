// One suite for every observation store.

#include <gtest/gtest.h>

#include "service/observation_store.h"
#include "service/stores/schema.h"
#include "store_factory.h"

namespace zentrova::service {
namespace {

using testing::StoreFactory;

// A flash observation of one VID and PID; tests vary the serial hash, controller, time and
// revision, and the rest stays equal, so counts depend only on those.
Observation Flash(std::string serialHash, std::string vendor, std::string model,
                  std::int64_t at = 1000, std::string revision = "1100") {
  Observation o;
  o.kind = "flash";
  o.receivedAt = at;
  o.vid = "090C", o.pid = "1000", o.revision = std::move(revision);
  o.vendor = "SMI", o.product = "USB_DISK", o.maxPower = "200";
  o.controllerVendor = std::move(vendor), o.controllerModel = std::move(model);
  o.flashId = "98DE9482", o.flashCount1 = "1", o.flashCount2 = "1", o.align = "0";
  o.capacity = "7632", o.programVersion = "1.5.6.6";
  o.serialHash = std::move(serialHash);
  return o;
}

// An SSD report is keyed by model, which goes in product; VID and PID hold the same fixed texts in
// every report.
Observation SsdReport(std::string serialHash, std::string model, std::string vendor,
                      std::string controller, std::int64_t at = 1000) {
  Observation o;
  o.kind = kSsdReportKind;
  o.receivedAt = at;
  o.vid = "SSSS", o.pid = "DDDD", o.product = std::move(model), o.ssdFirmware = "1.0";
  o.controllerVendor = std::move(vendor), o.controllerModel = std::move(controller);
  o.serialHash = std::move(serialHash);
  return o;
}

// What `zentrova --verify-capacity` found of a device of 090C:1000.
Observation CapacityReport(std::string serialHash, std::string verdict, std::int64_t at = 1000) {
  // Every report claims the same usable and claimed byte counts; only serial, verdict and time
  // vary.
  Observation o;
  o.kind = "capacity_report";
  o.receivedAt = at;
  o.vid = "090C", o.pid = "1000", o.revision = "1100";
  o.vendor = "Generic", o.product = "USB_DISK", o.programVersion = "1.5.6.6";
  o.capacityVerdict = std::move(verdict);
  o.usableBytes = "8053063680", o.claimedBytes = "68719476736";
  o.serialHash = std::move(serialHash);
  return o;
}

enum class Kind { kSqlite, kPostgres };

// A database as the service left it at schema `version`, holding one flash
// observation of device "aa" with its controller and flash ID.
std::vector<std::string> OldDatabase(Kind kind, int version) {
  // Creates the migrations table, then applies each migration up to and including version, adding
  // a row that records it; the loop stops at the first later one, so the migrations must come in
  // ascending order. bytes casts a text to BLOB or BYTEA, while the serial hash 'aa' stays text.
  const bool sqlite = kind == Kind::kSqlite;
  std::vector<std::string> sql = {
      "CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY, applied_at BIGINT NOT NULL)"};
  for (const Migration& m : sqlite ? SqliteMigrations() : PostgresMigrations()) {
    if (m.version > version) break;
    sql.insert(sql.end(), m.statements.begin(), m.statements.end());
    sql.push_back("INSERT INTO schema_migrations VALUES (" + std::to_string(m.version) + ", 0)");
  }
  const auto bytes = [sqlite](const char* text) {
    return "CAST('" + std::string(text) + "' AS " + (sqlite ? "BLOB" : "BYTEA") + ")";
  };
  sql.push_back(
      "INSERT INTO observations (kind, received_at, vid, pid, revision, vendor, product, max_power,"
      " controller_vendor, controller_model, flash_id, flash_count1, flash_count2, align, capacity,"
      " ssd_firmware, program_version, serial_hash) VALUES ('flash', 1000, " +
      bytes("090C") + ", " + bytes("1000") + ", " + bytes("1100") + ", " + bytes("SMI") + ", " +
      bytes("USB_DISK") + ", " + bytes("200") + ", " + bytes("SMI") + ", " + bytes("SM3257AA") +
      ", " + bytes("98DE9482") + ", " + bytes("1") + ", " + bytes("1") + ", " + bytes("0") + ", " +
      bytes("7632") + ", " + bytes("") + ", " + bytes("1.5.6.6") + ", 'aa')");
  // device_controllers and device_flash get rows for device aa that match the observation.
  sql.push_back("INSERT INTO device_controllers VALUES (" + bytes("090C") + ", " + bytes("1000") +
                ", " + bytes("1100") + ", 'aa', " + bytes("SMI") + ", " + bytes("SM3257AA") +
                ", 1000)");
  sql.push_back("INSERT INTO device_flash VALUES (" + bytes("090C") + ", " + bytes("1000") + ", " +
                bytes("98DE9482") + ", 'aa', 1000)");
  return sql;
}

class StoreTest : public ::testing::TestWithParam<Kind> {
 protected:
  // One cluster for the whole suite, started when the first PostgreSQL
  // test runs and stopped after the last.
  static void TearDownTestSuite() { cluster.reset(); }

  // The cluster starts with the first PostgreSQL test, and only where it can run; a factory
  // without make skips the test, with its reason, before any store is made.
  void SetUp() override {
    if (GetParam() == Kind::kSqlite) {
      factory = testing::SqliteFactory();
    } else {
      if (!cluster && !zentrova::testing::PostgresCluster::Missing()) {
        cluster = std::make_unique<zentrova::testing::PostgresCluster>();
      }
      factory = testing::PostgresFactory(cluster.get());
    }
    if (!factory.make) GTEST_SKIP() << factory.name << " store not tested: " << factory.why;
    store = factory.make();
  }
  // Static, so every test of the suite shares one cluster and each takes a new database from it.
  static inline std::unique_ptr<zentrova::testing::PostgresCluster> cluster;
  StoreFactory factory;
  std::unique_ptr<ObservationStore> store;
};

TEST_P(StoreTest, ControllersAreCountedByDeviceMostFirst) {
  store->Record(Flash("aa", "SMI", "SM3257AA"));
  store->Record(Flash("aa", "SMI", "SM3257AA", 2000));  // the same device again
  store->Record(Flash("bb", "SMI", "SM3257AA"));
  store->Record(Flash("cc", "Phison", "PS2251-07"));
  store->Record(Flash("", "Phison", "PS2251-07"));  // no serial: counts on its own
  store->Record(Flash("", "Phison", "PS2251-07"));
  store->Record(Flash("dd", "AlcorMP", "", 1000));  // no model: not a controller
  EXPECT_EQ(store->ObservationCount(), 7);

  // The second controller counts 3 (cc and the two without serial), ahead of the first with 2 (aa
  // once, bb); dd names no model and is left out. An empty revision matches every revision, and a
  // different PID matches nothing.
  const auto controllers = store->Controllers("090C", "1000", "1100");
  ASSERT_EQ(controllers.size(), 2u);
  EXPECT_EQ(controllers[0].vendor, "Phison");
  EXPECT_EQ(controllers[0].model, "PS2251-07");
  EXPECT_EQ(controllers[0].devices, 3);
  EXPECT_EQ(controllers[1].vendor, "SMI");
  EXPECT_EQ(controllers[1].devices, 2);
  EXPECT_TRUE(store->Controllers("090C", "1000", "9999").empty());
  EXPECT_EQ(store->Controllers("090C", "1000", "").size(), 2u);
  EXPECT_TRUE(store->Controllers("090C", "1001", "").empty());

  const auto flash = store->FlashIds("090C", "1000");
  ASSERT_EQ(flash.size(), 1u);
  EXPECT_EQ(flash[0].flashId, "98DE9482");
  EXPECT_EQ(flash[0].devices, 6);  // aa, bb, cc, dd and the two without serial
  EXPECT_EQ(store->Problem(std::chrono::seconds(1)), std::nullopt);
}

TEST_P(StoreTest, DeviceTextsAreKeptByteForByte) {
  // The NUL inside the vendor is kept because the string is built with its length of 9; vendor and
  // model must come back from the store equal to what was recorded.
  Observation o = Flash("ee", std::string("\xC9\xC8\0\xFF'\";--", 9), "M\xB6\xD4");
  o.vid = std::string("\x00\x01", 2);
  store->Record(o);
  const auto controllers = store->Controllers(o.vid, o.pid, o.revision);
  ASSERT_EQ(controllers.size(), 1u);
  EXPECT_EQ(controllers[0].vendor, o.controllerVendor);
  EXPECT_EQ(controllers[0].model, o.controllerModel);
}

TEST_P(StoreTest, RetentionRemovesWhatWasLastSeenBeforeTheCutoff) {
  store->Record(Flash("aa", "SMI", "SM3257AA", 100));
  store->Record(Flash("bb", "Phison", "PS2251-07", 100));
  store->Record(Flash("bb", "Phison", "PS2251-07", 5000));  // seen again later: kept
  // aa at 100 and bb's first observation at 100 fall before 1000 and are removed, so 2 go and bb's
  // later one stays.
  EXPECT_EQ(store->Purge(1000), 2);
  EXPECT_EQ(store->ObservationCount(), 1);
  const auto controllers = store->Controllers("090C", "1000", "");
  ASSERT_EQ(controllers.size(), 1u);
  EXPECT_EQ(controllers[0].vendor, "Phison");
}

TEST_P(StoreTest, SsdControllersAreCountedByModelAndExpire) {
  store->Record(SsdReport("aa", "DISK A", "Marvell", "88SS1074"));
  store->Record(SsdReport("aa", "DISK A", "Marvell", "88SS1074", 5000));  // the same disk again
  store->Record(SsdReport("bb", "DISK A", "Marvell", "88SS1074", 5000));
  store->Record(SsdReport("cc", "DISK A", "Phison", "PS3110", 100));
  store->Record(SsdReport("dd", "DISK B", "SMI", "SM2258", 5000));
  Observation query = SsdReport("ee", "DISK A", "", "");
  query.kind = "ssd_query";  // a query names no controller
  store->Record(query);

  // For DISK A, aa counts once though reported twice, and with bb makes 2 for the first
  // controller; cc counts 1 for its own, and the ssd_query names no controller, so it adds
  // nothing.
  auto controllers = store->SsdControllers("DISK A");
  ASSERT_EQ(controllers.size(), 2u);
  EXPECT_EQ(controllers[0].vendor, "Marvell");
  EXPECT_EQ(controllers[0].model, "88SS1074");
  EXPECT_EQ(controllers[0].devices, 2);
  EXPECT_EQ(controllers[1].vendor, "Phison");
  EXPECT_TRUE(store->SsdControllers("DISK C").empty());

  // cc's report at 100 is purged, leaving only the controller that aa and bb reported again at
  // 5000.
  store->Purge(1000);
  controllers = store->SsdControllers("DISK A");
  ASSERT_EQ(controllers.size(), 1u);
  EXPECT_EQ(controllers[0].vendor, "Marvell");
}

TEST_P(StoreTest, CapacityVerdictsCountDevicesAndCounterfeitOnes) {
  store->Record(CapacityReport("aa", "genuine"));
  store->Record(CapacityReport("aa", "wrap-around"));  // any counterfeit report marks the device
  store->Record(CapacityReport("aa", "genuine"));
  store->Record(CapacityReport("bb", "genuine"));
  store->Record(CapacityReport("bb", "genuine"));
  store->Record(CapacityReport("cc", "limbo"));
  store->Record(CapacityReport("dd", "chain"));
  store->Record(CapacityReport("ee", "damaged"));  // loses writes, but not counterfeit
  store->Record(CapacityReport("", "limbo"));      // no serial: counts on its own
  store->Record(CapacityReport("", "genuine"));
  store->Record(Flash("ff", "SMI", "SM3257AA"));  // no verdict: not verified
  EXPECT_EQ(store->ObservationCount(), 11);

  // A counterfeit device here is one with a wrap-around, limbo or chain verdict in any of its
  // reports.
  const CapacityVerdictCount verdicts = store->CapacityVerdicts("090C", "1000");
  EXPECT_EQ(verdicts.verifiedDevices, 7);     // aa, bb, cc, dd, ee and the two without serial
  EXPECT_EQ(verdicts.counterfeitDevices, 4);  // aa, cc, dd and the limbo one without serial
  // A PID with no reports gives zero counts.
  const CapacityVerdictCount none = store->CapacityVerdicts("090C", "1001");
  EXPECT_EQ(none.verifiedDevices, 0);
  EXPECT_EQ(none.counterfeitDevices, 0);
}

TEST_P(StoreTest, CapacityVerdictsExpireWithTheirReports) {
  store->Record(CapacityReport("aa", "wrap-around", 100));
  store->Record(CapacityReport("aa", "genuine", 5000));  // the same device, seen again later
  store->Record(CapacityReport("bb", "chain", 100));
  // Both reports at 100 go; aa keeps only its genuine report, so 1 device is verified and none is
  // counterfeit: an expired verdict no longer marks the device.
  EXPECT_EQ(store->Purge(1000), 2);
  const CapacityVerdictCount verdicts = store->CapacityVerdicts("090C", "1000");
  EXPECT_EQ(verdicts.verifiedDevices, 1);
  EXPECT_EQ(verdicts.counterfeitDevices, 0);
}

// The database of the last release opens, keeps what it held and takes
// capacity reports.
TEST_P(StoreTest, AnOlderDatabaseMigratesForwardWithoutLoss) {
  // The database is made at schema version 2, and the store opens and migrates it; its single
  // flash observation must still count in every query.
  store = factory.makeAfter(OldDatabase(GetParam(), 2));
  EXPECT_EQ(store->ObservationCount(), 1);
  auto controllers = store->Controllers("090C", "1000", "1100");
  ASSERT_EQ(controllers.size(), 1u);
  EXPECT_EQ(controllers[0].vendor, "SMI");
  EXPECT_EQ(controllers[0].model, "SM3257AA");
  ASSERT_EQ(store->FlashIds("090C", "1000").size(), 1u);
  EXPECT_EQ(store->CapacityVerdicts("090C", "1000").verifiedDevices, 0);

  Observation report = CapacityReport("aa", "limbo", 5000);
  report.controllerVendor = "SMI", report.controllerModel = "SM3257AA";
  store->Record(report);
  store->Record(Flash("bb", "SMI", "SM3257AA", 5000));
  // aa's limbo report is the only verdict, so one device is counterfeit.
  EXPECT_EQ(store->CapacityVerdicts("090C", "1000").counterfeitDevices, 1);
  controllers = store->Controllers("090C", "1000", "1100");
  ASSERT_EQ(controllers.size(), 1u);
  EXPECT_EQ(controllers[0].devices, 2);  // the old device is the one the report names
  EXPECT_EQ(store->Purge(2000), 1);      // the old observation
  EXPECT_EQ(store->ObservationCount(), 2);
  EXPECT_EQ(store->Problem(std::chrono::seconds(1)), std::nullopt);
}

// Names the instances SQLite and PostgreSQL in test output instead of by index.
INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values(Kind::kSqlite, Kind::kPostgres),
                         [](const auto& info) {
                           return info.param == Kind::kSqlite ? "SQLite" : "PostgreSQL";
                         });

}  // namespace
}  // namespace zentrova::service
