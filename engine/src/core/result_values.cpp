#include "tessaphon/engine/core/result_values.hpp"

#include <utility>

#include <nlohmann/json.hpp>

#include "tessaphon/tssn/document.hpp"

namespace tessaphon::engine {

Json alternative_json(std::string_view name, Json value) {
  Json object = Json::object();
  object[std::string(name)] = std::move(value);
  return object;
}

Json text_double_map_json(const TextDoubleMap& map) {
  Json object = Json::object();
  for (const auto& [key, value] : map) object[key] = json_number(value);
  return object;
}

Json text_set_json(const TextSet& set) {
  Json array = Json::array();
  for (const auto& text : set) array.push_back(text);
  return array;
}

Json key_list_json(const TextDoubleMap& map) {
  Json array = Json::array();
  for (const auto& [key, value] : map) array.push_back(key);
  return array;
}

CommandError bad_parameters_error(std::string_view command, std::string error) {
  return CommandError::bad_parameters(std::string(command), std::move(error));
}

CommandError path_error(std::string_view subject, std::string error) {
  std::string text(subject);
  text += ": ";
  text += error;
  return CommandError::message(std::move(text));
}

std::optional<tssn::Insert> insert_from_value(const Json& value) {
  auto insert = tssn::from_json_text<tssn::Insert>(json_text(value));
  if (!insert) return std::nullopt;
  return std::move(*insert);
}

}  // namespace tessaphon::engine
