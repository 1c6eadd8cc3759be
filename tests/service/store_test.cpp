// One suite for every observation store.

#include <gtest/gtest.h>

#include "service/observation_store.h"
#include "store_factory.h"

namespace zentrova::service {
namespace {

using testing::StoreFactory;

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

enum class Kind { kSqlite, kPostgres };

class StoreTest : public ::testing::TestWithParam<Kind> {
 protected:
  // One cluster for the whole suite, started when the first PostgreSQL
  // test runs and stopped after the last.
  static void TearDownTestSuite() { cluster.reset(); }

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

  auto controllers = store->SsdControllers("DISK A");
  ASSERT_EQ(controllers.size(), 2u);
  EXPECT_EQ(controllers[0].vendor, "Marvell");
  EXPECT_EQ(controllers[0].model, "88SS1074");
  EXPECT_EQ(controllers[0].devices, 2);
  EXPECT_EQ(controllers[1].vendor, "Phison");
  EXPECT_TRUE(store->SsdControllers("DISK C").empty());

  store->Purge(1000);
  controllers = store->SsdControllers("DISK A");
  ASSERT_EQ(controllers.size(), 1u);
  EXPECT_EQ(controllers[0].vendor, "Marvell");
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values(Kind::kSqlite, Kind::kPostgres),
                         [](const auto& info) {
                           return info.param == Kind::kSqlite ? "SQLite" : "PostgreSQL";
                         });

}  // namespace
}  // namespace zentrova::service
