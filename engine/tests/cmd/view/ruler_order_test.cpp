#include "tessaphon/engine/cmd/view/ruler_order.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tessaphon::engine {
namespace {

using ::testing::ElementsAre;
using Rulers = std::vector<std::string>;

TEST(RulerOrder, TheTwoTablesPlaceMarkersAndUnknownNamesDifferently) {
  Rulers shown = {"key", "markers", "bars_beats", "timecode2", "zz", "chords", "aa"};
  Rulers toggled = shown;
  sort_rulers(shown);
  EXPECT_THAT(shown, ElementsAre("timecode2", "zz", "aa", "bars_beats", "markers", "key", "chords"));
  sort_toggled_rulers(toggled);
  EXPECT_THAT(toggled, ElementsAre("bars_beats", "timecode2", "key", "chords", "markers", "zz", "aa"));

  Rulers sorted = {"bars_beats", "samples", "markers5", "Markers"};
  const Rulers before = sorted;
  sort_toggled_rulers(sorted);
  EXPECT_EQ(sorted, before);  // names compare whole and case-sensitively
}

}  // namespace
}  // namespace tessaphon::engine
