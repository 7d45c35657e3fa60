#pragma once
// Copying to the desktop clipboard through the UI runtime's clipboard provider, remembering what
// the provider took so the runtime can later tell its own offer from another program's.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaphon::ui {

struct ClipboardItem {
  std::vector<std::uint8_t> bytes;
  std::string mime;  // such as "text/plain"
  friend bool operator==(const ClipboardItem&, const ClipboardItem&) = default;
};

// Whatever the platform reports when it cannot take an offer; passed on, never interpreted here.
struct ClipboardError {
  std::string message;
  friend bool operator==(const ClipboardError&, const ClipboardError&) = default;
};

// The platform clipboard as the UI runtime reaches it.
class ClipboardProvider {
 public:
  virtual ~ClipboardProvider() = default;
  // Offers `items`, most preferred first; gives the index of the item placed on the clipboard.
  virtual std::expected<std::size_t, ClipboardError> offer(std::span<const ClipboardItem> items) = 0;
};

struct ClipboardOffer {
  std::string mime;
  std::uint64_t hash = 0;  // clipboard_hash of the item's bytes
  friend bool operator==(const ClipboardOffer&, const ClipboardOffer&) = default;
};

// The runtime's clipboard record, used under the runtime's lock.
struct ClipboardOwner {
  std::optional<ClipboardOffer> last_offer;  // what the provider accepted last
  std::unique_ptr<ClipboardProvider> provider;
  bool disabled = false;  // copies are skipped without asking the provider
};

// SipHash-1-3 with zero keys over the byte count (8 bytes, little-endian), then the bytes.
std::uint64_t clipboard_hash(std::span<const std::uint8_t> bytes);

// Offers the items; true when the copy was skipped (disabled, or no provider), the provider's
// error unchanged, else false with last_offer set to the accepted item, or to none when the
// provider answers with an index outside the list.
std::expected<bool, ClipboardError> offer_clipboard_items(ClipboardOwner& owner, std::span<const ClipboardItem> items);

// Offers `text` as one "text/plain" item.
std::expected<bool, ClipboardError> copy_text(ClipboardOwner& owner, std::string_view text);

}  // namespace tessaphon::ui
