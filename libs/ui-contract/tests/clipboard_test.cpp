#include "tessaphon/ui_contract/clipboard.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tessaphon::ui {
namespace {

// Answers each offer with the next scripted answer and keeps every list it was offered.
class RecordingProvider : public ClipboardProvider {
 public:
  explicit RecordingProvider(std::vector<std::expected<std::size_t, ClipboardError>> answers, std::vector<std::vector<ClipboardItem>>& seen)
      : answers_(std::move(answers)), seen_(seen) {}
  std::expected<std::size_t, ClipboardError> offer(std::span<const ClipboardItem> items) override {
    seen_.emplace_back(items.begin(), items.end());
    return answers_.at(seen_.size() - 1);
  }

 private:
  std::vector<std::expected<std::size_t, ClipboardError>> answers_;
  std::vector<std::vector<ClipboardItem>>& seen_;
};

ClipboardOwner owner_with(std::vector<std::expected<std::size_t, ClipboardError>> answers,
                          std::vector<std::vector<ClipboardItem>>& seen) {
  ClipboardOwner owner;
  owner.provider = std::make_unique<RecordingProvider>(std::move(answers), seen);
  return owner;
}

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(Clipboard, HashCoversTheLengthThenTheBytes) {
  // Reference values from an independent SipHash-1-3 over 8 little-endian length bytes and the bytes.
  EXPECT_EQ(clipboard_hash(bytes("abc")), 5378393838603134665ULL);
  EXPECT_NE(clipboard_hash(bytes("")), clipboard_hash(bytes(std::string(1, '\0'))));
}

TEST(Clipboard, CopyOffersOnePlainTextItemAndRemembersIt) {
  std::vector<std::vector<ClipboardItem>> seen;
  ClipboardOwner owner = owner_with({0}, seen);
  const auto copied = copy_text(owner, "abc");
  ASSERT_TRUE(copied.has_value());
  EXPECT_FALSE(*copied);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], (std::vector<ClipboardItem>{{bytes("abc"), "text/plain"}}));
  EXPECT_EQ(owner.last_offer, (ClipboardOffer{"text/plain", 5378393838603134665ULL}));
}

TEST(Clipboard, OffersAreSkippedRefusedOrAnsweredOutOfRange) {
  const ClipboardOffer earlier{"text/html", 7};
  const std::vector<ClipboardItem> items = {{bytes("<b>x</b>"), "text/html"}, {bytes("x"), "text/plain"}};
  struct Case {
    const char* what;
    bool disabled;
    std::expected<std::size_t, ClipboardError> answer;
    std::expected<bool, ClipboardError> result;
    std::optional<ClipboardOffer> last_offer;
    std::size_t offers;
  };
  const Case cases[] = {
      {"disabled: skipped, provider not asked", true, 0, true, earlier, 0},
      {"refused: the error as it came", false, std::unexpected(ClipboardError{"no owner"}),
       std::unexpected(ClipboardError{"no owner"}), earlier, 1},
      {"second item taken", false, 1, false, ClipboardOffer{"text/plain", clipboard_hash(bytes("x"))}, 1},
      {"index past the end", false, 2, false, std::nullopt, 1},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<ClipboardItem>> seen;
    ClipboardOwner owner = owner_with({c.answer}, seen);
    owner.disabled = c.disabled;
    owner.last_offer = earlier;
    EXPECT_EQ(offer_clipboard_items(owner, items), c.result) << c.what;
    EXPECT_EQ(owner.last_offer, c.last_offer) << c.what;
    EXPECT_EQ(seen.size(), c.offers) << c.what;
  }
}

}  // namespace
}  // namespace tessaphon::ui
