#include "tessaphon/engine/core/json_value.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::engine {

std::string json_text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json json_number(double value) {
  if (!std::isfinite(value)) return nullptr;
  return value;
}

Json json_number(float value) { return json_number(static_cast<double>(value)); }

std::expected<Json, std::string> json_path(const std::filesystem::path& path) {
  const std::string& text = path.native();
  if (!base::is_valid_utf8(text)) return std::unexpected(std::string(kInvalidPathText));
  return Json(text);
}

namespace {

void store(Json& object, std::string_view key, Json value) {
  object[std::string(key)] = std::move(value);
}

}  // namespace

void add_field(Json& object, std::string_view key, std::string_view text) {
  store(object, key, std::string(text));
}
void add_field(Json& object, std::string_view key, const char* text) {
  store(object, key, std::string(text));
}
void add_field(Json& object, std::string_view key, const std::string& text) {
  store(object, key, text);
}
void add_field(Json& object, std::string_view key, bool flag) { store(object, key, flag); }
void add_field(Json& object, std::string_view key, std::uint8_t value) {
  store(object, key, static_cast<std::uint64_t>(value));
}
void add_field(Json& object, std::string_view key, std::uint16_t value) {
  store(object, key, static_cast<std::uint64_t>(value));
}
void add_field(Json& object, std::string_view key, std::uint32_t value) {
  store(object, key, static_cast<std::uint64_t>(value));
}
void add_field(Json& object, std::string_view key, std::uint64_t value) { store(object, key, value); }
void add_field(Json& object, std::string_view key, std::int32_t value) {
  store(object, key, static_cast<std::int64_t>(value));
}
void add_field(Json& object, std::string_view key, std::int64_t value) { store(object, key, value); }
void add_field(Json& object, std::string_view key, double value) {
  store(object, key, json_number(value));
}
void add_field(Json& object, std::string_view key, float value) {
  store(object, key, json_number(value));
}
void add_field(Json& object, std::string_view key, std::pair<std::int64_t, std::int64_t> pair) {
  store(object, key, Json::array({pair.first, pair.second}));
}
void add_field(Json& object, std::string_view key, std::span<const std::string> texts) {
  Json array = Json::array();
  for (const auto& text : texts) array.push_back(text);
  store(object, key, std::move(array));
}
void add_field(Json& object, std::string_view key, std::span<const std::uint64_t> ids) {
  Json array = Json::array();
  for (const auto id : ids) array.push_back(id);
  store(object, key, std::move(array));
}
void add_field(Json& object, std::string_view key, std::span<const double> values) {
  Json array = Json::array();
  for (const auto value : values) push_element(array, value);
  store(object, key, std::move(array));
}
void add_field(Json& object, std::string_view key, std::span<const float> values) {
  Json array = Json::array();
  for (const auto value : values) push_element(array, static_cast<double>(value));
  store(object, key, std::move(array));
}
void add_field(Json& object, std::string_view key, Json value) {
  store(object, key, std::move(value));
}
void add_null_field(Json& object, std::string_view key) { store(object, key, nullptr); }

std::expected<void, std::string> add_path_field(Json& object, std::string_view key,
                                                const std::filesystem::path& path) {
  auto value = json_path(path);
  if (!value) return std::unexpected(std::move(value.error()));
  store(object, key, std::move(*value));
  return {};
}

void push_element(Json& array, double value) { array.push_back(json_number(value)); }

}  // namespace tessaphon::engine
