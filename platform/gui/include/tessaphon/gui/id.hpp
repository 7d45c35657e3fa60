#pragma once
// Widget and state ids: 64-bit hashes of a parent id and a few salts, stable within a run.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace tessaphon::gui {

// Never 0: a hash that comes out as 0 is moved to 1, so 0 can mean "no id" wherever an id is
// optional.
struct Id {
  std::uint64_t value = 1;
  friend bool operator==(const Id&, const Id&) = default;
  friend auto operator<=>(const Id&, const Id&) = default;
};

// Feeds parts into a hash one after another; the order of the parts matters.
class IdHasher {
 public:
  // The fixed starting state of ids made without a parent.
  IdHasher();
  IdHasher& text(std::string_view text);
  IdHasher& number(std::uint64_t number);
  IdHasher& optional_number(std::optional<std::uint64_t> number);
  // A hash of the parts fed so far.
  std::uint64_t finish() const;
  // The id of a child with these parts under `parent`.
  Id child_of(Id parent) const;
  // The id of these parts without a parent.
  Id id() const;

 private:
  std::uint64_t state_;
};

// The two most used forms.
Id id_from_str(std::string_view text);
Id id_with_str(Id parent, std::string_view text);
// Combines a parent id with a child's part hash, the way every child id is made.
Id id_combine(Id parent, std::uint64_t child_hash);

}  // namespace tessaphon::gui

template <>
struct std::hash<tessaphon::gui::Id> {
  std::size_t operator()(tessaphon::gui::Id id) const noexcept { return id.value; }
};
