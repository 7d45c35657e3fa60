#include "tessaphon/tssn/channel_format.hpp"

#include <gtest/gtest.h>

using namespace tessaphon::tssn;
using V = ChannelVariant;

TEST(ChannelFormat, ParsesDisplayNames) {
  struct Case { const char* text; std::optional<ChannelFormat> format; };
  const Case cases[] = {
      {" 5.1 ", ChannelFormat{V::Surround51}},
      {"\xC2\xA0" "5.1\xC2\xA0", ChannelFormat{V::Surround51}},
      {"5.1.4", ChannelFormat{V::Atmos514}},
      {"7.0 sdds", ChannelFormat{V::Sdds70}},
      {"lcrs", ChannelFormat{V::Lcrs}},
      {"Lcr", ChannelFormat{V::Lcr}},
      {"7th order ambisonics", ChannelFormat{V::Ambisonics, 7}},
      {"8th Order Ambisonics", std::nullopt},
      {"Surround51", std::nullopt},
      {"Atmos714", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_channel_format(c.text), c.format) << c.text;
  for (const ChannelFormat& f : channel_format_list()) EXPECT_EQ(parse_channel_format(channel_format_label(f)), f);
  EXPECT_EQ(channel_format_list().size(), 34u);
}

TEST(ChannelFormat, CountsLabelsAndMasks) {
  EXPECT_EQ(channel_format_label({V::Ambisonics, 0}), "7th Order Ambisonics");
  EXPECT_EQ(channel_format_label({V::Ambisonics, 9}), "7th Order Ambisonics");
  EXPECT_EQ(channel_format_label({V::Ambisonics, 2}), "2nd Order Ambisonics");
  EXPECT_EQ(channel_count({V::Ambisonics, 0}), 1u);
  EXPECT_EQ(channel_count({V::Ambisonics, 9}), 100u);
  EXPECT_EQ(channel_count({V::Ambisonics, 255}), 65536u);
  EXPECT_EQ(channel_count({V::Atmos916}), 16u);

  auto labels = [](ChannelFormat f, std::uint32_t n) {
    std::string out;
    for (std::uint32_t i = 0; i < n; ++i) out += channel_label(f, i) + " ";
    return out;
  };
  EXPECT_EQ(labels({V::Surround51}, 7), "L R C LFE Ls Rs 7 ");
  EXPECT_EQ(labels({V::Ambisonics, 2}, 9), "W Y Z X 5 6 7 8 9 ");
  EXPECT_EQ(labels({V::Mono}, 1), "C ");
  EXPECT_EQ(labels({V::Atmos914}, 14), "L R C LFE Lrs Rrs Lw Rw Lss Rss Ltf Rtf Ltr Rtr ");
  EXPECT_EQ(channel_label({V::Stereo}, 2), "3");

  struct Mask { ChannelFormat f; std::uint32_t mask; };
  const Mask masks[] = {{{V::Mono}, 0x4}, {{V::Stereo}, 0x3}, {{V::Surround51}, 0x3F}, {{V::Surround71}, 0x63F},
                        {{V::Atmos712}, 0x563F}, {{V::Atmos714}, 0x2D63F}, {{V::Atmos716}, 0x2D63F},
                        {{V::Atmos702}, 0x5637}, {{V::Atmos704}, 0x2D637}, {{V::Ambisonics, 3}, 0}};
  for (const auto& m : masks) EXPECT_EQ(channel_mask(m.f), m.mask) << channel_format_label(m.f);

  const V defaults[] = {V::Mono, V::Mono, V::Stereo, V::Lcr, V::Quad, V::Surround50, V::Surround51, V::Surround70, V::Surround71, V::Stereo};
  for (std::uint64_t n = 0; n < 10; ++n) EXPECT_EQ(format_for_channel_count(n), ChannelFormat{defaults[n]}) << n;
  EXPECT_EQ(format_for_channel_count(64), ChannelFormat{V::Stereo});
}
