#include "tessaphon/engine/session/text_filters.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>

namespace tessaphon::engine {
namespace {

using ::testing::ElementsAre;

TEST(TextFilters, CharacterFilters) {
  struct Case {
    std::string (*filter)(std::string_view, std::size_t);
    std::string text;
    std::size_t limit;
    std::string kept;
  };
  const Case cases[] = {
      {printable_chars, "a\tbcd", 3, "abc"},
      {printable_chars, "é\n\x7f\xc2\x85x", 10, "éx"},  // DEL and the C1 control NEL go
      {printable_chars, "\xffok", 10, "\xef\xbf\xbdok"},  // a broken byte is read as U+FFFD
      {setting_value_chars, "a=b==c", 10, "abc"},
      {setting_value_chars, "Port\t1", 3, "Por"},
      {identifier_chars, "USB MIDI 1:0", 64, "USBMIDI10"},
      {identifier_chars, "é-x.y_z!", 64, "-x.y_z"},
      {first_chars, "ab", 5, "ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.filter(c.text, c.limit), c.kept) << c.text;
}

TEST(TextFilters, PiecesAndLines) {
  // The short tag of an offline-processing id: the heads joined, then 8 characters.
  const auto tag = [](std::string_view id) {
    const auto heads = piece_heads(id, '_');
    return first_chars(std::accumulate(heads.begin(), heads.end(), std::string()), 8);
  };
  EXPECT_EQ(tag("pitch_shift"), "pitcshif");
  EXPECT_EQ(tag("gain"), "gain");
  EXPECT_THAT(piece_heads("_ab_", '_'), ElementsAre("", "ab", ""));
  EXPECT_THAT(content_lines("  File > Open\r\n\n\t\n  Edit > Undo  \nlast"), ElementsAre("File > Open", "Edit > Undo", "last"));
  EXPECT_TRUE(content_lines("").empty());
}

}  // namespace
}  // namespace tessaphon::engine
