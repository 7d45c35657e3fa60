#pragma once
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <toml++/toml.h>

namespace tessaphon::host {

// Where the UI runtime keeps its remembered records: TOML tables under names.
class HostStorage {
 public:
  virtual ~HostStorage() = default;
  // A copy of the table stored under `name`, or nothing.
  virtual std::optional<toml::table> load_table(std::string_view name) = 0;
  // Stores `table` under `name`, replacing any table stored there before.
  virtual void store_table(std::string_view name, toml::table table) = 0;
};

// Tables kept in memory for the life of the object; nothing reaches the disk.
class MemoryStorage final : public HostStorage {
 public:
  std::optional<toml::table> load_table(std::string_view name) override;
  void store_table(std::string_view name, toml::table table) override;

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, toml::table> tables_;
};

}  // namespace tessaphon::host
