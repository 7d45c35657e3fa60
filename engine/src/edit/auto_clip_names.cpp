#include "tessaphon/engine/edit/auto_clip_names.hpp"

#include <limits>

namespace tessaphon::engine {

std::string auto_name_text(const tssn::AutoName& rule, std::uint64_t index) {
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t number = rule.number > kMax - index ? kMax : rule.number + index;
  std::string text = rule.name;
  text.append(static_cast<std::size_t>(rule.zeros), '0');  // a read session holds few zeros
  text += std::to_string(number);
  text += rule.suffix;
  return text;
}

}  // namespace tessaphon::engine
