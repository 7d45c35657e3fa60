#pragma once
// Running event commands through the engine's command entry, as menus and clients do.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine::testing {

// The answer of a command that must succeed (a failure is reported and gives null).
inline Json event_ok(Engine& engine, std::string_view name, const Json& params = Json::object()) {
  auto result = execute_command(engine, name, params);
  EXPECT_TRUE(result) << name << " " << params.dump() << ": " << (result ? "" : to_text(result.error()));
  return result ? *result : Json();
}

// The full refusal sentence of a command that must fail ("<ran>" when it ran).
inline std::string event_refusal(Engine& engine, std::string_view name, const Json& params = Json::object()) {
  auto result = execute_command(engine, name, params);
  return result ? std::string("<ran>") : to_text(result.error());
}

}  // namespace tessaphon::engine::testing
