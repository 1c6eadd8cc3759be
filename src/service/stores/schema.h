#pragma once
// The versioned schema of the observation stores. A migration is applied
// once, in order, in one transaction, and recorded in schema_migrations;
// a migration that was shipped is never changed, only followed by a new one.

#include <span>
#include <string_view>

namespace zentrova::service {

struct Migration {
  int version;
  std::span<const std::string_view> statements;
};

std::span<const Migration> SqliteMigrations();
std::span<const Migration> PostgresMigrations();

}  // namespace zentrova::service
