#include "tessaphon/engine/cmd/file/session_commands.hpp"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/demo/demo_session.hpp"
#include "tessaphon/engine/io/session_open.hpp"
#include "tessaphon/engine/io/session_save.hpp"

namespace tessaphon::engine {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kDefaultSampleRate = 48000;
constexpr std::uint64_t kLowestSampleRate = 8000;
constexpr std::uint64_t kHighestSampleRate = 768000;
constexpr std::string_view kNotSaved = "the session has not been saved";

// The rate as given: integers as they are (negative as 0), fractions rounded half away from zero;
// anything that is not a finite number gives the default. Saturated to 32 bits.
std::uint64_t requested_rate(const Json& params) {
  const Json* value = param_get(params, "sample_rate");
  std::uint64_t rate = kDefaultSampleRate;
  if (value == nullptr || !value->is_number()) return rate;
  if (value->is_number_unsigned()) {
    rate = value->get<std::uint64_t>();
  } else if (value->is_number_integer()) {
    const auto signed_rate = value->get<std::int64_t>();
    rate = signed_rate < 0 ? 0 : static_cast<std::uint64_t>(signed_rate);
  } else {
    const double number = value->get<double>();
    if (!std::isfinite(number)) return rate;
    const double rounded = std::round(number);
    if (rounded <= 0) {
      rate = 0;
    } else if (rounded >= 9.2e18) {
      rate = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    } else {
      rate = static_cast<std::uint64_t>(rounded);
    }
  }
  return std::min<std::uint64_t>(rate, std::numeric_limits<std::uint32_t>::max());
}

// The JSON text of the value with its surrounding quotes stripped: "16" and 16 alike.
tssn::BitDepth requested_depth(const Json& value) {
  std::string text = value.dump();
  const auto first = text.find_first_not_of('"');
  const auto last = text.find_last_not_of('"');
  text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  if (text == "16") return tssn::BitDepth::Int16;
  if (text == "32" || text == "32f") return tssn::BitDepth::Float32;
  return tssn::BitDepth::Int24;
}

// Makes `session` the engine's, never saved.
void replace_unsaved(Engine& engine, tssn::Session session) {
  session.file_path.reset();
  engine.replace_session(std::move(session));
  engine.session_path.reset();
}

Json save_answer(std::string_view path, std::uint64_t written) {
  Json answer = Json::object();
  add_field(answer, "path", path);
  add_field(answer, "audio_files_written", written);
  return answer;
}

std::expected<std::string, CommandError> required_path(const Json& params, std::string_view command) {
  const auto path = param_str(params, "path");
  if (!path) return std::unexpected(CommandError::bad_parameters(std::string(command), "`path` required"));
  return std::string(*path);
}

// `session.save` and `session.save_as` after their path is known.
std::expected<Json, CommandError> save_to(Engine& engine, std::string_view command, const std::string& path,
                                          const Json& params) {
  const fs::path target = with_session_extension(fs::path(path));
  if (auto confirmed = confirm_overwrite(engine, command, target, params); !confirmed)
    return std::unexpected(confirmed.error());
  auto written = save_engine_session(engine, fs::path(path));
  if (!written) return std::unexpected(written.error());
  return save_answer(path, *written);
}

}  // namespace

std::optional<std::string> require_saved_session(const Engine& engine) {
  if (!engine.session_path) return std::string(kNotSaved);
  return std::nullopt;
}

std::expected<Json, CommandError> session_new_command(Engine& engine, const Json& params) {
  const auto name_param = param_str(params, "name");
  const std::string name = name_param ? std::string(*name_param) : std::string("Untitled");
  const std::uint64_t rate = requested_rate(params);
  if (rate < kLowestSampleRate || rate > kHighestSampleRate)
    return std::unexpected(CommandError::bad_parameters("session.new", fmt::format("invalid sample rate {}", rate)));
  const auto template_name = param_str(params, "template");
  const bool demo = template_name && *template_name == "demo";
  // The demo keeps the rate its audio was made at.
  tssn::Session session = demo ? build_demo_session() : tssn::new_session();
  if (!demo) session.sample_rate = static_cast<std::uint32_t>(rate);
  session.name = name;
  if (const Json* depth = param_get(params, "bit_depth")) session.bit_depth = requested_depth(*depth);
  replace_unsaved(engine, std::move(session));
  Json answer = Json::object();
  add_field(answer, "name", engine.session().name);
  add_field(answer, "sample_rate", engine.session().sample_rate);
  return answer;
}

std::expected<Json, CommandError> session_close_command(Engine& engine, const Json&) {
  replace_unsaved(engine, tssn::new_session());
  return Json::object();
}

std::expected<Json, CommandError> session_open_command(Engine& engine, const Json& params) {
  auto path = required_path(params, "session.open");
  if (!path) return std::unexpected(path.error());
  auto missing = open_session_into_engine(engine, fs::path(*path), fs::path(*path));
  if (!missing) return std::unexpected(missing.error());
  Json list = Json::array();
  for (const std::string& text : *missing) list.push_back(text);
  Json answer = Json::object();
  add_field(answer, "name", engine.session().name);
  add_field(answer, "tracks", static_cast<std::uint64_t>(engine.session().tracks.size()));
  answer["missing"] = std::move(list);
  return answer;
}

std::expected<Json, CommandError> session_revert_command(Engine& engine, const Json&) {
  if (!engine.session_path) return std::unexpected(CommandError::bad_parameters("session.revert", std::string(kNotSaved)));
  const fs::path path = *engine.session_path;
  auto missing = open_session_into_engine(engine, path, path);
  if (!missing) return std::unexpected(missing.error());
  return Json::object();
}

std::expected<Json, CommandError> session_save_command(Engine& engine, const Json& params) {
  std::string path;
  if (const auto given = param_str(params, "path")) {
    path = *given;
  } else if (engine.session_path) {
    path = base::to_utf8_lossy(engine.session_path->native());
  } else {
    return std::unexpected(CommandError::bad_parameters("session.save", "no path yet: pass `path` (Save As)"));
  }
  return save_to(engine, "session.save", path, params);
}

std::expected<Json, CommandError> session_save_as_command(Engine& engine, const Json& params) {
  auto path = required_path(params, "session.save_as");
  if (!path) return std::unexpected(path.error());
  return save_to(engine, "session.save_as", *path, params);
}

std::expected<Json, CommandError> session_save_copy_command(Engine& engine, const Json& params) {
  auto path = required_path(params, "session.save_copy");
  if (!path) return std::unexpected(path.error());
  const fs::path target = with_session_extension(fs::path(*path));
  if (auto confirmed = confirm_overwrite(engine, "session.save_copy", target, params); !confirmed)
    return std::unexpected(confirmed.error());
  auto saved = save_session_file(engine.session(), fs::path(*path));
  if (!saved) return std::unexpected(saved.error());
  return save_answer(*path, saved->audio_files_written);
}

std::expected<Json, CommandError> session_save_template_command(Engine& engine, const Json& params) {
  auto path = required_path(params, "session.save_template");
  if (!path) return std::unexpected(path.error());
  const fs::path target = with_session_extension(fs::path(*path));
  if (auto confirmed = confirm_overwrite(engine, "session.save_template", target, params); !confirmed)
    return std::unexpected(confirmed.error());
  if (auto saved = save_template_file(engine.session(), target); !saved) return std::unexpected(saved.error());
  Json answer = Json::object();
  add_field(answer, "path", base::to_utf8_lossy(target.native()));
  return answer;
}

}  // namespace tessaphon::engine
