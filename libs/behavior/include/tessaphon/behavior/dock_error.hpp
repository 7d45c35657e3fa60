#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/core.h>

namespace tessaphon::behavior {

// Why a dock layout check or a dock edit refused its work. The text of each reason is a fixed
// lower-case phrase without a full stop, meant to follow a colon in the caller's own sentence;
// it never names a panel, a location or a number.
enum class DockError : std::uint8_t {
  LimitExceeded,
  DuplicatePanel,
  MissingPanel,
  MissingDestination,
  ActiveTabOutOfBounds,
  InvalidGeometry,
  UnsupportedPlacement,
  OperationNotAllowed,
  NewerVersion,
};

std::string_view to_text(DockError error);
std::string to_string(DockError error);

}  // namespace tessaphon::behavior

// Lets a DockError stand for `{}` in a message such as "Panel move was not applied: {}".
template <>
struct fmt::formatter<tessaphon::behavior::DockError> : fmt::formatter<std::string_view> {
  template <typename FormatContext>
  auto format(tessaphon::behavior::DockError error, FormatContext& ctx) const {
    return fmt::formatter<std::string_view>::format(tessaphon::behavior::to_text(error), ctx);
  }
};
