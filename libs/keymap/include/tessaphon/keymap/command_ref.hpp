#pragma once
// Command references (an id and JSON parameters) and their one text form, the binding key.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json_fwd.hpp>

namespace tessaphon::keymap {

inline constexpr std::size_t kMaxCommandRefTextBytes = 256;

// An immutable JSON value shared between copies; absent means JSON null, so references without
// parameters cost no allocation.
class CommandParams {
 public:
  CommandParams() = default;
  explicit CommandParams(nlohmann::json value);
  // The value; JSON null when none was given.
  const nlohmann::json& value() const;
  // Null or an object without members.
  bool empty() const;

 private:
  std::shared_ptr<const nlohmann::json> value_;
};

struct CommandRef {
  std::string id;
  CommandParams params;
};

// Borrowed from the reference (empty params) or owned (id, a space, the canonical params).
class BindingKey {
 public:
  explicit BindingKey(std::string_view borrowed) : key_(borrowed) {}
  explicit BindingKey(std::string owned) : key_(std::move(owned)) {}
  std::string_view text() const;
  bool borrowed() const { return std::holds_alternative<std::string_view>(key_); }

 private:
  std::variant<std::string_view, std::string> key_;
};

BindingKey make_binding_key(const CommandRef& command);

// Compact JSON with object members in byte order of their names and numbers as the JSON library
// prints them (1 and 1.0 differ).
void write_canonical_json(const nlohmann::json& value, std::string& out);
void write_json_string(std::string_view value, std::string& out);

// Same id and equal params, null and an empty object counting as equal.
bool command_ref_eq(const CommandRef& a, const CommandRef& b);

// Appends the printed form of a reference: its binding key.
void command_ref_display(const CommandRef& command, std::string& out);

// "id" or "id <json>", at most 256 bytes; nothing for any malformed text.
std::optional<CommandRef> parse_command_ref(std::string_view text);

}  // namespace tessaphon::keymap
