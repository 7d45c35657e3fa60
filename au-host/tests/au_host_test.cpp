#include "tessaphon/au_host/au_host.hpp"

#include <gtest/gtest.h>

#include "tessaphon/log/capture.hpp"

namespace tessaphon::au_host {
namespace {

TEST(AuHost, RecognisesAudioUnitIdsAndRefusesThemWithAWarning) {
  auto* capture = log::capture_logger();
  ASSERT_NE(capture, nullptr);
  struct Case {
    const char* id;
    bool audio_unit;
  };
  const Case cases[] = {
      {"au:aufx:abcd:wxyz", true},
      {"au:aumu:#0000ABCD:wxyz", true},  // the subtype in hexadecimal
      {"au:aumu:#00A:wxyz", true},       // "#00A" read as four characters
      {"au:#61756D66:abcd:wxyz", true},  // "aumf" spelled in hexadecimal
      {"au:aumu:#00AB:wxyz", false},     // "B" where ":" belongs
      {"au:aufx:abcd:wxyz:", false},
      {"au:auxx:abcd:wxyz", false},
      {"AU:aufx:abcd:wxyz", false},
      {"au:aufx:ab:wxyz", false},
      {"au:aufx:ab\x01" "d:wxyz", false},
      {"clap:org.example", false},
      {"vst3:0123", false},
  };
  for (const Case& c : cases) {
    capture->clear();
    EXPECT_EQ(au_instantiate(c.id), nullptr) << c.id;
    EXPECT_EQ(parse_au_id(c.id).has_value(), c.audio_unit) << c.id;
    const auto expected = c.audio_unit ? std::vector<log::CapturedRecord>{{log::Level::Warn, "tessaphon_au_host",
                                                                          "Audio Units are not supported on this platform"}}
                                       : std::vector<log::CapturedRecord>{};
    EXPECT_EQ(capture->records(), expected) << c.id;
  }
}

TEST(AuHost, ReadsCodesBigEndianOrFromHexadecimal) {
  EXPECT_EQ(parse_au_id("au:aumu:#0000ABCD:wxyz"), (AuId{0x61756D75, 0xABCD, 0x7778797A}));
  const auto code = parse_four_char_code("#FFFFFFFF");
  ASSERT_TRUE(code);
  EXPECT_EQ(code->first, 0xFFFFFFFFu);
  EXPECT_EQ(code->second, "");
  EXPECT_EQ(parse_four_char_code("abc"), std::nullopt);
  const auto plain = parse_four_char_code("# x y");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->first, 0x23207820u);
  EXPECT_EQ(plain->second, "y");
}

}  // namespace
}  // namespace tessaphon::au_host
