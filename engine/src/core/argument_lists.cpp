#include "tessaphon/engine/core/argument_lists.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "tessaphon/engine/session/text_filters.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::string_view kInputPrefix = "midi.input.";
constexpr std::string_view kFilterPrefix = "midi.filter.";

std::optional<double> finite_number(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  const double number = value.get<double>();
  if (!std::isfinite(number)) return std::nullopt;
  return number;
}

}  // namespace

std::optional<std::string_view> midi_kind_name(std::string_view text) {
  for (const auto kind : kMidiKinds) {
    if (kind == text) return kind;
  }
  return std::nullopt;
}

std::vector<std::string_view> first_texts(const Json& array, std::size_t count) {
  std::vector<std::string_view> texts;
  if (!array.is_array()) return texts;
  for (const auto& element : array) {
    if (texts.size() == count) break;
    if (element.is_string()) texts.push_back(element.get_ref<const std::string&>());
  }
  return texts;
}

std::vector<std::string_view> midi_kinds_in(const Json& array) {
  std::vector<std::string_view> kinds;
  if (!array.is_array()) return kinds;
  for (const auto& element : array) {
    if (!element.is_string()) continue;
    if (const auto kind = midi_kind_name(element.get_ref<const std::string&>())) kinds.push_back(*kind);
  }
  return kinds;
}

std::vector<std::string> enabled_midi_inputs(const tssn::EditState& edit) {
  std::vector<std::string> devices;
  for (auto it = edit.flags.lower_bound(kInputPrefix); it != edit.flags.end() && it->starts_with(kInputPrefix); ++it)
    devices.push_back(it->substr(kInputPrefix.size()));
  return devices;
}

std::vector<std::string_view> filtered_midi_kinds(const tssn::EditState& edit, std::span<const std::string_view> kinds) {
  std::vector<std::string_view> filtered;
  for (const auto kind : kinds) {
    std::string flag(kFilterPrefix);
    flag += kind;
    if (edit.flags.contains(flag)) filtered.push_back(kind);
  }
  return filtered;
}

std::vector<std::pair<std::string, double>> clip_effect_values(const tssn::EditState& edit, std::uint64_t clip) {
  // The full stop after the id keeps clip 12 from finding the values of clip 120.
  const std::string prefix = "clip_fx." + std::to_string(clip) + ".";
  std::vector<std::pair<std::string, double>> values;
  for (auto it = edit.values.lower_bound(prefix); it != edit.values.end() && it->first.starts_with(prefix); ++it)
    values.emplace_back(it->first.substr(prefix.size()), it->second);
  return values;
}

std::vector<std::pair<std::string, double>> clip_effect_params(const Json& params) {
  std::vector<std::pair<std::string, double>> pairs;
  if (!params.is_object()) return pairs;
  for (const auto& [key, value] : params.items()) {
    auto number = finite_number(value);
    if (!number) continue;
    std::string name = first_chars(key, 64);
    if (name == "gain") number = std::clamp(*number, -144.0, 24.0);
    pairs.emplace_back(std::move(name), *number);
  }
  return pairs;
}

std::vector<std::pair<std::string, double>> numeric_params(const Json& params) {
  std::vector<std::pair<std::string, double>> pairs;
  if (!params.is_object()) return pairs;
  for (const auto& [key, value] : params.items()) {
    if (const auto number = finite_number(value)) pairs.emplace_back(key, *number);
  }
  return pairs;
}

std::vector<std::uint8_t> pitches_in(const Json& array) {
  std::vector<std::uint8_t> pitches;
  if (!array.is_array()) return pitches;
  for (const auto& element : array) {
    if (pitches.size() == 16) break;
    std::int64_t value = 0;
    if (element.is_number_integer() && !element.is_number_unsigned()) {
      value = element.get<std::int64_t>();
    } else if (element.is_number_unsigned() &&
               element.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      value = static_cast<std::int64_t>(element.get<std::uint64_t>());
    } else {
      continue;
    }
    pitches.push_back(static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 127)));
  }
  return pitches;
}

std::vector<std::vector<std::pair<std::string, double>>> clip_effect_values(
    std::span<const tssn::Clip> clips, const std::map<std::string, double, std::less<>>& values) {
  std::vector<std::vector<std::pair<std::string, double>>> out;
  out.reserve(clips.size());
  for (const auto& clip : clips) {
    // The full stop after the id keeps clip 1 from taking the values of clip 12.
    const std::string prefix = fmt::format("clip_fx.{}.", clip.id);
    auto& entries = out.emplace_back();
    for (auto it = values.lower_bound(prefix); it != values.end() && it->first.starts_with(prefix);
         ++it) {
      entries.emplace_back(it->first, it->second);
    }
  }
  return out;
}

}  // namespace tessaphon::engine
