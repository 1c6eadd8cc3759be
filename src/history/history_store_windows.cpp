#include "history/history_store.h"

namespace zentrova::history {

// The Windows build links no SQLite: it keeps no history.
std::unique_ptr<HistoryStore> OpenHistoryStore(const std::filesystem::path&) { return nullptr; }

}  // namespace zentrova::history
