// The PostgreSQL store when the database stops answering: the calls that
// wait on it are bounded by the pool, every other call is refused within
// the pool's wait (the service answers 503), and the store works again
// once the database answers.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "service/stores/postgres_store.h"
#include "support/postgres_cluster.h"

namespace zentrova::service {
namespace {

using Clock = std::chrono::steady_clock;

Observation Flash(int i) {
  Observation o;
  o.kind = "identity";
  o.receivedAt = 1'700'000'000 + i;
  o.vid = "090C";
  o.pid = "1000";
  o.controllerVendor = "Vendor";
  o.controllerModel = "Model";
  return o;
}

TEST(PostgresPool, AFrozenDatabaseHoldsOnlyThePoolAndEveryOtherCallIsRefusedInTime) {
  if (auto missing = testing::PostgresCluster::Missing()) GTEST_SKIP() << *missing;
  testing::PostgresCluster cluster;
  PostgresStore store(cluster.NewDatabase());
  store.Record(Flash(0));

  cluster.Freeze();
  constexpr int kCalls = 10;
  std::atomic<int> refused{0};
  std::atomic<int> refusedLate{0};
  std::atomic<int> stored{0};
  std::vector<std::thread> calls;
  const auto start = Clock::now();
  for (int i = 1; i <= kCalls; ++i) {
    calls.emplace_back([&, i] {
      try {
        store.Record(Flash(i));
        ++stored;
      } catch (const StoreUnavailable&) {
        ++refused;
        if (Clock::now() - start > PostgresStore::kAcquireWait + std::chrono::seconds(3)) {
          ++refusedLate;
        }
      }
    });
  }
  std::this_thread::sleep_for(PostgresStore::kAcquireWait + std::chrono::milliseconds(500));
  // The calls that took a connection wait (or time out connecting); the
  // others were refused.
  EXPECT_EQ(refused.load(), kCalls - static_cast<int>(PostgresStore::kPoolSize));
  EXPECT_EQ(refusedLate.load(), 0);
  EXPECT_TRUE(store.Problem(std::chrono::milliseconds(200)));

  cluster.Thaw();
  for (auto& call : calls) call.join();
  EXPECT_EQ(stored + refused, kCalls);
  store.Record(Flash(kCalls + 1));
  EXPECT_FALSE(store.Problem(std::chrono::seconds(5)));
  // Every call that returned without an error is kept.
  EXPECT_EQ(store.ObservationCount(), 2 + stored);
}

}  // namespace
}  // namespace zentrova::service
