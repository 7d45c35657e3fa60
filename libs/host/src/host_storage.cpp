#include "tessaphon/host/host_storage.hpp"

namespace tessaphon::host {

std::optional<toml::table> MemoryStorage::load_table(std::string_view name) {
  std::lock_guard lock(mutex_);
  if (tables_.empty()) return std::nullopt;
  const auto it = tables_.find(std::string(name));
  if (it == tables_.end()) return std::nullopt;
  return it->second;  // a deep copy: the caller's changes stay its own
}

void MemoryStorage::store_table(std::string_view name, toml::table table) {
  std::lock_guard lock(mutex_);
  tables_.insert_or_assign(std::string(name), std::move(table));
}

}  // namespace tessaphon::host
