#include "tessaphon/ui_patterns/dock_area.hpp"

#include <span>

namespace tessaphon::ui_patterns {

void DockAreaKey::write_to(base::SipHasher13& hasher) const {
  hasher.write_u64(area_id);
  hasher.write_u64(instance_id);
  hasher.write_u64(revision);
  const std::uint8_t locked_byte = locked ? 1 : 0;
  hasher.write(std::span<const std::uint8_t>(&locked_byte, 1));
}

}  // namespace tessaphon::ui_patterns
