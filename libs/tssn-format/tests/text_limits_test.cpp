#include "tessaphon/tssn/text_limits.hpp"

#include <gtest/gtest.h>

#include "tessaphon/tssn/track.hpp"
#include "tessaphon/tssn/track_creation.hpp"

using namespace tessaphon::tssn;

TEST(TextLimits, LimitTexts) {
  struct Case {
    std::uint64_t limit;
    const char* text;
  };
  const Case cases[] = {{1000, "1000 bytes"},
                        {1048575, "1048575 bytes"},
                        {1048576, "1 MiB"},
                        {1572864, "1 MiB"},
                        {268435456, "256 MiB"}};
  for (const auto& c : cases) EXPECT_EQ(limit_text(c.limit), c.text);
}

TEST(TextLimits, MeasuresAndBoundsTheWrittenText) {
  const TrackList tracks = {new_track(1, "Voc", TrackKind::Audio, {ChannelVariant::Stereo}, {})};
  const auto size = session_json_size(tracks);
  ASSERT_TRUE(size);
  const auto exact = session_to_text(tracks, "s.tssn", *size);
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->size(), *size);
  EXPECT_EQ(session_to_text(tracks, "s.tssn", *size - 1).error(),
            "s.tssn is too large to save: over " + std::to_string(*size - 1) +
                " bytes, more than Tessaphon opens");
}

TEST(TextLimits, AcceptsFileBytesWithinTheLimitAndAsUtf8) {
  EXPECT_EQ(session_text_from_bytes("a.tssn", std::string(100, 'x'), 100).value().size(), 100u);
  EXPECT_EQ(session_text_from_bytes("a.tssn", std::string(101, 'x'), 100).error(),
            "a.tssn is too large to open (over 100 bytes)");
  EXPECT_EQ(session_text_from_bytes("a.tssn", "caf\xE9", 100).error(),
            "a.tssn: not a Tessaphon session");
  EXPECT_EQ(session_text_from_bytes("a.tssn", std::string(101, '\xE9'), 100).error(),
            "a.tssn is too large to open (over 100 bytes)");
  EXPECT_EQ(session_text_from_bytes("/p/a.tssn", "", kSessionTextLimit).value(), "");
}
