#include "tessaphon/ui_contract/clipboard.hpp"

#include "tessaphon/base/sip_hash.hpp"

namespace tessaphon::ui {

std::uint64_t clipboard_hash(std::span<const std::uint8_t> bytes) {
  base::SipHasher13 hasher;
  hasher.write_u64(bytes.size());
  hasher.write(bytes);
  return hasher.finish();
}

std::expected<bool, ClipboardError> offer_clipboard_items(ClipboardOwner& owner, std::span<const ClipboardItem> items) {
  if (owner.disabled || !owner.provider) return true;
  const auto placed = owner.provider->offer(items);
  if (!placed) return std::unexpected(placed.error());
  if (*placed < items.size()) {
    const ClipboardItem& item = items[*placed];
    owner.last_offer = ClipboardOffer{item.mime, clipboard_hash(item.bytes)};
  } else {
    owner.last_offer.reset();
  }
  return false;
}

std::expected<bool, ClipboardError> copy_text(ClipboardOwner& owner, std::string_view text) {
  const ClipboardItem item{{text.begin(), text.end()}, "text/plain"};
  return offer_clipboard_items(owner, std::span(&item, 1));
}

}  // namespace tessaphon::ui
