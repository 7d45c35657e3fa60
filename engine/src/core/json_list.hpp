#pragma once
// Lists of values whose element conversion can fail (a record holding a path).
#include <expected>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

// Converts the elements in order; the first failure is returned in place of the whole array and
// what was built so far is dropped.
template <class Range, class Convert>
std::expected<Json, std::string> convert_list(const Range& items, Convert&& convert) {
  Json array = Json::array();
  for (const auto& item : items) {
    std::expected<Json, std::string> element = convert(item);
    if (!element) return std::unexpected(std::move(element.error()));
    array.push_back(std::move(*element));
  }
  return array;
}

}  // namespace tessaphon::engine
