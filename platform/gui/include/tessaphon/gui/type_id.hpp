#pragma once
// 128-bit type identities, fixed per type for the program's lifetime and equal in every build of
// the same source: plug-ins are keyed by them and the data store checks them on every read.
#include <cstdint>
#include <string_view>

namespace tessaphon::gui {

struct TypeId {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  friend bool operator==(const TypeId&, const TypeId&) = default;
  friend auto operator<=>(const TypeId&, const TypeId&) = default;
};

namespace type_id_detail {
// Two independent 64-bit FNV-1a runs over the type's spelled name.
constexpr std::uint64_t fnv1a(std::string_view text, std::uint64_t basis) {
  std::uint64_t h = basis;
  for (char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  return h;
}
template <typename T>
constexpr std::string_view spelled_name() {
  return __PRETTY_FUNCTION__;
}
}  // namespace type_id_detail

template <typename T>
constexpr TypeId type_id_of() {
  constexpr std::string_view name = type_id_detail::spelled_name<T>();
  return TypeId{type_id_detail::fnv1a(name, 0xcbf29ce484222325ULL),
                type_id_detail::fnv1a(name, 0x84222325cbf29ce4ULL)};
}

}  // namespace tessaphon::gui
