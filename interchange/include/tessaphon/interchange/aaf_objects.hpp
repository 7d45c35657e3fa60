#pragma once
// Reading the objects that an AAF composition lists, each from its storage path in the file.
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaphon::interchange {

// A listed object: its name and where the file stores it.
struct AafEntry {
  std::string name;
  std::string storage_path;
  friend bool operator==(const AafEntry&, const AafEntry&) = default;
};

// One object as the file stores it.
struct AafObject {
  std::string storage_path;
  std::vector<std::uint8_t> bytes;
  friend bool operator==(const AafObject&, const AafObject&) = default;
};

// Reads the object stored under a path, or says why it cannot.
using AafObjectRead = std::function<std::expected<AafObject, std::string>(std::string_view storage_path)>;

// The objects of the entries in their order; the first failure stops the reading (later entries
// are not read) and is the answer.
std::expected<std::vector<AafObject>, std::string> read_listed_aaf_objects(const AafObjectRead& read,
                                                                           std::vector<AafEntry> entries);

}  // namespace tessaphon::interchange
