// The health history file: what it keeps and gives back, and the files it
// refuses (corrupt, of a newer schema, not to be opened) with a message
// naming the file.

#include "history/history_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

#include "support/scratch_dir.h"

namespace zentrova::history {
namespace {

// Builds an SSD reading with three measures set; only the time and the reallocated count vary
// between the readings made here.
DiskReading ReadingAt(std::string time, std::int64_t reallocated) {
  DiskReading r{.time = std::move(time), .kind = "ssd", .verdict = "Good"};
  r.Set(Measure::kTemperature, 36);
  r.Set(Measure::kReallocatedSectors, reallocated);
  // This value is above 32 bits, so it comes back equal only if the store keeps wider numbers.
  r.Set(Measure::kDataWritten, 12'345'678'901'234);
  return r;
}

TEST(HistoryStore, KeepsEachDisksReadingsInOrderAcrossOpenings) {
  testing::ScratchDir scratch;
  const auto path = scratch.path() / kHistoryFileName;
  const DiskReading first = ReadingAt("2026-12-01 10:00:00", 0);
  const DiskReading second = ReadingAt("2026-11-30 09:00:00", 8);  // a clock set back
  DiskReading nvme{.time = "2026-12-01 10:00:00", .kind = "nvme", .verdict = "Caution"};
  nvme.Set(Measure::kAvailableSpare, 9);
  {
    auto store = OpenHistoryStore(path);
    ASSERT_TRUE(store);
    store->Append("disk-a", "Model A", first);
    store->Append("disk-b", "Model B", nvme);
  }
  // Reopening the same path must see everything the first store wrote before it was destroyed.
  auto store = OpenHistoryStore(path);
  store->Append("disk-a", "Model A", second);
  // Readings come back in the order they were appended, not sorted by time: second carries the
  // earlier time, yet it still follows first.
  EXPECT_EQ(store->Readings("disk-a"), (std::vector<DiskReading>{first, second}));
  EXPECT_EQ(store->Readings("disk-b"), std::vector<DiskReading>{nvme});
  // A measure that was never set reads as false, so it is distinct from a stored zero.
  EXPECT_FALSE(store->Readings("disk-b")[0][Measure::kTemperature]);
  EXPECT_TRUE(store->Readings("disk-c").empty());
}

// Opening and the first read both run inside the try, so a HistoryError from either step is
// caught; an empty string means neither step threw.
std::string OpeningError(const std::filesystem::path& path) {
  try {
    OpenHistoryStore(path)->Readings("disk");
  } catch (const HistoryError& e) {
    return e.what();
  }
  return "";
}

void SetSchemaVersion(const std::filesystem::path& path, int version) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  const std::string sql = "PRAGMA user_version = " + std::to_string(version);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

TEST(HistoryStore, RefusesACorruptANewerAndAnUnopenableFileNamingIt) {
  testing::ScratchDir scratch;
  const auto corrupt = scratch.path() / "corrupt.db";
  std::ofstream(corrupt) << std::string(4096, 'x');
  const auto newer = scratch.path() / "newer.db";
  // Creating the store first gives a real database, and the next line then raises its version one
  // past what the code accepts.
  OpenHistoryStore(newer);
  SetSchemaVersion(newer, kHistorySchemaVersion + 1);
  const auto folder = scratch.path() / "a-folder";
  std::filesystem::create_directory(folder);

  // Each message must contain both the file's path and the phrase that names its kind of failure.
  for (const auto& [path, says] :
       {std::pair{corrupt, "not a database"}, std::pair{newer, "newer version"},
        std::pair{folder, "unable to open"}}) {
    const std::string error = OpeningError(path);
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    EXPECT_NE(error.find(says), std::string::npos) << error;
  }
  // The corrupt file is left as it was.
  std::ifstream in(corrupt);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(4096, 'x'));
}

}  // namespace
}  // namespace zentrova::history
