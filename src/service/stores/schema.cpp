/*
 * Holds the ordered schema migrations of the two observation stores as constant statement arrays
 * and hands each list out as a span. Each version has a SQLite array and a PostgreSQL array that
 * create the same tables, indexes and keys and differ only in column types: BLOB or BYTEA for
 * device texts, INTEGER or BIGINT for times, AUTOINCREMENT or BIGSERIAL for ids, and INTEGER or
 * BOOLEAN for counterfeit. The SQLite store walks its list in order, skips versions already in
 * schema_migrations and runs the rest one transaction per version.
 */
#include "service/stores/schema.h"

#include <array>

namespace zentrova::service {

namespace {

// Texts that a device reports (vendor, product, controller and flash texts)
// are kept as bytes: they may be GBK or anything else.
constexpr std::array<std::string_view, 7> kSqliteV1 = {
    R"(CREATE TABLE observations (
         id INTEGER PRIMARY KEY AUTOINCREMENT,
         kind TEXT NOT NULL, received_at INTEGER NOT NULL,
         vid BLOB NOT NULL, pid BLOB NOT NULL, revision BLOB NOT NULL,
         vendor BLOB NOT NULL, product BLOB NOT NULL, max_power BLOB NOT NULL,
         controller_vendor BLOB NOT NULL, controller_model BLOB NOT NULL,
         flash_id BLOB NOT NULL, flash_count1 BLOB NOT NULL, flash_count2 BLOB NOT NULL,
         align BLOB NOT NULL, capacity BLOB NOT NULL, ssd_firmware BLOB NOT NULL,
         program_version BLOB NOT NULL, serial_hash TEXT NOT NULL))",
    "CREATE INDEX observations_received ON observations (received_at)",
    "CREATE INDEX observations_device ON observations (vid, pid, serial_hash)",
    R"(CREATE TABLE device_controllers (
         vid BLOB NOT NULL, pid BLOB NOT NULL, revision BLOB NOT NULL, device_key TEXT NOT NULL,
         controller_vendor BLOB NOT NULL, controller_model BLOB NOT NULL,
         last_seen INTEGER NOT NULL,
         PRIMARY KEY (vid, pid, revision, controller_vendor, controller_model, device_key)))",
    "CREATE INDEX device_controllers_seen ON device_controllers (last_seen)",
    R"(CREATE TABLE device_flash (
         vid BLOB NOT NULL, pid BLOB NOT NULL, flash_id BLOB NOT NULL, device_key TEXT NOT NULL,
         last_seen INTEGER NOT NULL,
         PRIMARY KEY (vid, pid, flash_id, device_key)))",
    "CREATE INDEX device_flash_seen ON device_flash (last_seen)",
};

// Matches kSqliteV1 statement for statement. The device tables put device_key in their primary
// key, so each device counts once per value, and a later sighting only moves last_seen.
constexpr std::array<std::string_view, 7> kPostgresV1 = {
    R"(CREATE TABLE observations (
         id BIGSERIAL PRIMARY KEY,
         kind TEXT NOT NULL, received_at BIGINT NOT NULL,
         vid BYTEA NOT NULL, pid BYTEA NOT NULL, revision BYTEA NOT NULL,
         vendor BYTEA NOT NULL, product BYTEA NOT NULL, max_power BYTEA NOT NULL,
         controller_vendor BYTEA NOT NULL, controller_model BYTEA NOT NULL,
         flash_id BYTEA NOT NULL, flash_count1 BYTEA NOT NULL, flash_count2 BYTEA NOT NULL,
         align BYTEA NOT NULL, capacity BYTEA NOT NULL, ssd_firmware BYTEA NOT NULL,
         program_version BYTEA NOT NULL, serial_hash TEXT NOT NULL))",
    "CREATE INDEX observations_received ON observations (received_at)",
    "CREATE INDEX observations_device ON observations (vid, pid, serial_hash)",
    R"(CREATE TABLE device_controllers (
         vid BYTEA NOT NULL, pid BYTEA NOT NULL, revision BYTEA NOT NULL, device_key TEXT NOT NULL,
         controller_vendor BYTEA NOT NULL, controller_model BYTEA NOT NULL,
         last_seen BIGINT NOT NULL,
         PRIMARY KEY (vid, pid, revision, controller_vendor, controller_model, device_key)))",
    "CREATE INDEX device_controllers_seen ON device_controllers (last_seen)",
    R"(CREATE TABLE device_flash (
         vid BYTEA NOT NULL, pid BYTEA NOT NULL, flash_id BYTEA NOT NULL, device_key TEXT NOT NULL,
         last_seen BIGINT NOT NULL,
         PRIMARY KEY (vid, pid, flash_id, device_key)))",
    "CREATE INDEX device_flash_seen ON device_flash (last_seen)",
};

// Version 2: the controllers that SSD reports name for each product model,
// so that an SSD query for a model the shipped knowledge lacks is answered
// from what other users' disks said.
constexpr std::array<std::string_view, 2> kSqliteV2 = {
    R"(CREATE TABLE ssd_controllers (
         product_model BLOB NOT NULL, device_key TEXT NOT NULL,
         controller_vendor BLOB NOT NULL, controller_model BLOB NOT NULL,
         last_seen INTEGER NOT NULL,
         PRIMARY KEY (product_model, controller_vendor, controller_model, device_key)))",
    "CREATE INDEX ssd_controllers_seen ON ssd_controllers (last_seen)",
};

// Same table as kSqliteV2. The key pairs a product model and a controller with a device, so one
// disk reporting the same controller again adds no second row.
constexpr std::array<std::string_view, 2> kPostgresV2 = {
    R"(CREATE TABLE ssd_controllers (
         product_model BYTEA NOT NULL, device_key TEXT NOT NULL,
         controller_vendor BYTEA NOT NULL, controller_model BYTEA NOT NULL,
         last_seen BIGINT NOT NULL,
         PRIMARY KEY (product_model, controller_vendor, controller_model, device_key)))",
    "CREATE INDEX ssd_controllers_seen ON ssd_controllers (last_seen)",
};

// Version 3: capacity reports. The observations keep the verdict and the
// byte counts (empty for the other kinds and for the observations stored
// before); device_capacity keeps, for each device of a VID/PID, whether its
// reports found it counterfeit, so that the identity answer can warn.
constexpr std::array<std::string_view, 5> kSqliteV3 = {
    "ALTER TABLE observations ADD COLUMN capacity_verdict TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE observations ADD COLUMN usable_bytes TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE observations ADD COLUMN claimed_bytes TEXT NOT NULL DEFAULT ''",
    R"(CREATE TABLE device_capacity (
         vid BLOB NOT NULL, pid BLOB NOT NULL, device_key TEXT NOT NULL,
         counterfeit INTEGER NOT NULL, last_seen INTEGER NOT NULL,
         PRIMARY KEY (vid, pid, device_key, counterfeit)))",
    "CREATE INDEX device_capacity_seen ON device_capacity (last_seen)",
};

// DEFAULT '' lets ALTER TABLE add NOT NULL columns to a table that already holds rows. counterfeit
// is part of the primary key, so a device with both verdicts has two rows. The verdict query
// counts distinct device_key, so such a device counts once in the total and once among the
// counterfeit.
constexpr std::array<std::string_view, 5> kPostgresV3 = {
    "ALTER TABLE observations ADD COLUMN capacity_verdict TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE observations ADD COLUMN usable_bytes TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE observations ADD COLUMN claimed_bytes TEXT NOT NULL DEFAULT ''",
    R"(CREATE TABLE device_capacity (
         vid BYTEA NOT NULL, pid BYTEA NOT NULL, device_key TEXT NOT NULL,
         counterfeit BOOLEAN NOT NULL, last_seen BIGINT NOT NULL,
         PRIMARY KEY (vid, pid, device_key, counterfeit)))",
    "CREATE INDEX device_capacity_seen ON device_capacity (last_seen)",
};

// The array sizes must equal the number of versions listed, and versions must ascend, because
// migrations are applied in list order. A new version needs an entry here and in kPostgres, and
// both sizes must go up.
constexpr std::array<Migration, 3> kSqlite = {{{1, kSqliteV1}, {2, kSqliteV2}, {3, kSqliteV3}}};
// The same versions in the same order as kSqlite, so both stores reach the same schema.
constexpr std::array<Migration, 3> kPostgres = {
    {{1, kPostgresV1}, {2, kPostgresV2}, {3, kPostgresV3}}};

}  // namespace

// The spans view namespace-scope constexpr arrays, so they stay valid for the whole program.
std::span<const Migration> SqliteMigrations() { return kSqlite; }
std::span<const Migration> PostgresMigrations() { return kPostgres; }

}  // namespace zentrova::service
