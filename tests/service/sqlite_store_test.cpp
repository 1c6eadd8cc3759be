// What only the SQLite store has: its write-ahead log, and a file that
// another connection can make fail.

#include "service/stores/sqlite_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include "support/scratch_dir.h"

namespace zentrova::service {
namespace {

using namespace std::chrono_literals;

// A frame of the log: a 4 KiB page and its 24-byte header.
constexpr std::uintmax_t kFrameBytes = 4096 + 24;

Observation Report(int n) {
  Observation o;
  o.kind = "flash";
  o.receivedAt = 1000 + n;
  o.vid = "090C", o.pid = "1000", o.revision = "1100", o.vendor = "SMI";
  o.product = "USB_DISK", o.controllerVendor = "SMI", o.controllerModel = "SM3257AA";
  o.flashId = "98DE9482", o.capacity = "7632";
  o.serialHash = "serial-" + std::to_string(n);
  return o;
}

// Another connection to the store's file, as a second program would open it.
class Peer {
 public:
  explicit Peer(const std::string& path) {
    sqlite3_open(path.c_str(), &db_);
    sqlite3_busy_timeout(db_, 5000);
  }
  ~Peer() { sqlite3_close(db_); }
  void Run(const char* sql) {
    ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
  }

 private:
  sqlite3* db_ = nullptr;
};

class SqliteStoreTest : public ::testing::Test {
 protected:
  std::uintmax_t LogBytes() const {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path + "-wal", error);
    return error ? 0 : size;
  }

  zentrova::testing::ScratchDir dir;
  std::string path = dir.File("observations.db");
  SqliteStore store{path};
};

// Each of these observations adds about eleven frames (46 KB) to the log; a
// log that is never copied back holds all of them (140 MB for these 3000).
// Stored as fast as the store takes them, the checkpoint thread cannot keep
// up; the commit that crosses the backstop then copies the log back itself,
// so the log holds little more than the backstop: the commit that crossed
// it, and room for a few more (256 frames) should the thread's checkpoint
// hold the log at that moment.
TEST_F(SqliteStoreTest, LogStaysBoundedWhileObservationsAreStored) {
  constexpr int kObservations = 3000;
  constexpr std::uintmax_t kBound = (SqliteStore::kLogBackstopFrames + 256) * kFrameBytes;
  std::uintmax_t largest = 0;
  for (int n = 0; n < kObservations; ++n) {
    store.Record(Report(n));
    largest = std::max(largest, LogBytes());
  }
  EXPECT_LE(largest, kBound) << "the log grew to " << largest << " bytes";
  EXPECT_EQ(store.ObservationCount(), kObservations);
}

// 250 observations (about 2,800 frames) stay below the backstop: only the
// checkpoint thread can copy them back, after which the next commit starts
// the log again and cuts the file to the size kept.
TEST_F(SqliteStoreTest, CheckpointThreadFoldsTheLogBack) {
  int n = 0;
  for (; n < 250; ++n) store.Record(Report(n));
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (LogBytes() > SqliteStore::kLogKeptBytes && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
    store.Record(Report(n++));
  }
  EXPECT_LE(LogBytes(), static_cast<std::uintmax_t>(SqliteStore::kLogKeptBytes));
}

TEST_F(SqliteStoreTest, ProblemNamesAFailedWriteUntilAWriteSucceeds) {
  EXPECT_EQ(store.Problem(1s), std::nullopt);
  Peer peer(path);
  peer.Run(
      "CREATE TRIGGER full BEFORE INSERT ON observations"
      " BEGIN SELECT RAISE(FAIL, 'database or disk is full'); END");
  EXPECT_THROW(store.Record(Report(1)), StoreUnavailable);
  EXPECT_EQ(store.Problem(1s),
            "the last write failed: the observation store failed: database or disk is full");
  peer.Run("DROP TRIGGER full");
  store.Record(Report(2));
  EXPECT_EQ(store.Problem(1s), std::nullopt);
}

// A write that waits for another program's lock holds the store: health
// says so instead of waiting with it.
TEST_F(SqliteStoreTest, ProblemDoesNotWaitForAStoreThatHangs) {
  Peer peer(path);
  peer.Run("BEGIN IMMEDIATE");
  auto waiting = std::async(std::launch::async, [this] { store.Record(Report(1)); });
  std::this_thread::sleep_for(200ms);
  const auto problem = store.Problem(100ms);
  peer.Run("ROLLBACK");
  waiting.get();
  ASSERT_TRUE(problem);
  EXPECT_EQ(*problem, "the observation store did not answer within 100 ms");
  EXPECT_EQ(store.Problem(1s), std::nullopt);
}

// Garbage in the page of the observations that the next write needs: the
// store opens (its schema is intact), and health reads that page.
TEST(SqliteStoreFileTest, ProblemNamesADamagedPage) {
  zentrova::testing::ScratchDir dir;
  const std::string path = dir.File("observations.db");
  int page = 0;
  {
    SqliteStore created(path);
    created.Record(Report(1));
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(
        db, "SELECT rootpage FROM sqlite_schema WHERE name = 'observations'",
        [](void* out, int, char** values, char**) {
          *static_cast<int*>(out) = std::atoi(values[0]);
          return 0;
        },
        &page, nullptr);
    sqlite3_close(db);
  }
  ASSERT_GT(page, 1);
  {
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    const std::string garbage(4096, '\x5A');
    std::fseek(file, static_cast<long>(page - 1) * 4096, SEEK_SET);
    std::fwrite(garbage.data(), 1, garbage.size(), file);
    std::fclose(file);
  }
  SqliteStore store(path);
  const auto problem = store.Problem(1s);
  ASSERT_TRUE(problem);
  EXPECT_EQ(*problem, "the observation store failed: database disk image is malformed");
}

}  // namespace
}  // namespace zentrova::service
