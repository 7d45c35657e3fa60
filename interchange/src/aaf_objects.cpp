#include "tessaphon/interchange/aaf_objects.hpp"

#include <utility>

namespace tessaphon::interchange {

std::expected<std::vector<AafObject>, std::string> read_listed_aaf_objects(const AafObjectRead& read,
                                                                           std::vector<AafEntry> entries) {
  std::vector<AafObject> objects;
  objects.reserve(entries.size());
  for (const auto& entry : entries) {
    auto object = read(entry.storage_path);
    if (!object) return std::unexpected(std::move(object.error()));
    objects.push_back(std::move(*object));
  }
  return objects;
}

}  // namespace tessaphon::interchange
