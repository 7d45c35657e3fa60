#include "tessaphon/tssn/mixer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tessaphon/tssn/base64.hpp"

using namespace tessaphon::tssn;

TEST(Mixer, NewMixerFollowsTheFormat) {
  const Mixer stereo = new_mixer({ChannelVariant::Stereo});
  EXPECT_EQ(stereo.pan, (std::vector<float>{-1.0f, 1.0f}));
  EXPECT_EQ(stereo.inserts.size(), 10u);
  EXPECT_EQ(stereo.sends.size(), 10u);
  EXPECT_EQ(stereo.output, OutputTarget::main());
  EXPECT_EQ(stereo.input, OutputTarget::none());
  EXPECT_EQ(stereo.automation_mode, AutomationMode::Read);
  EXPECT_EQ(new_mixer({ChannelVariant::Mono}).pan, std::vector<float>{0.0f});
  EXPECT_TRUE(new_mixer({ChannelVariant::Surround51}).pan.empty());
  EXPECT_TRUE(new_mixer({ChannelVariant::Ambisonics, 1}).pan.empty());
}

TEST(Mixer, ClampBringsLevelsSlotsAndPansIntoRange) {
  const float inf = std::numeric_limits<float>::infinity();
  Mixer m;
  m.volume_db = 20.0f;
  m.trim_db = 30.0f;
  m.pan = {std::nanf(""), 3.0f};
  m.inserts.resize(12, Insert{"x", {}, false, true, "", std::nullopt, std::nullopt});
  m.sends = {SendSlot{OutputTarget::to_bus(404), -300.0f, -inf, false, false, true, SurroundPan{inf, 2, -0.5f, 3, 150, 99}},
             std::nullopt,
             SendSlot{OutputTarget::main(), std::nanf(""), 0.5f, false, false, true, std::nullopt}};
  m.surround = SurroundPan{0, 0, 0, 0, 150, -200};
  clamp_mixer(m, {ChannelVariant::Stereo});
  EXPECT_EQ(m.volume_db, 12.0f);
  EXPECT_EQ(m.trim_db, 24.0f);
  EXPECT_EQ(m.pan, (std::vector<float>{0.0f, 1.0f}));
  EXPECT_EQ(m.inserts.size(), 10u);
  EXPECT_EQ(m.sends.size(), 10u);
  EXPECT_FALSE(m.sends[1]);
  EXPECT_FALSE(m.sends[9]);
  EXPECT_EQ(m.sends[0]->level_db, -144.0f);
  EXPECT_EQ(m.sends[0]->pan, 0.0f);
  EXPECT_EQ(m.sends[0]->target, OutputTarget::to_bus(404));
  EXPECT_EQ(*m.sends[0]->surround, (SurroundPan{0, 1, 0, 1, 100, 12}));
  EXPECT_EQ(m.sends[2]->level_db, -144.0f);
  EXPECT_EQ(m.surround->center, 100.0f);
  EXPECT_EQ(m.surround->lfe_db, -144.0f);

  Mixer quiet;
  quiet.volume_db = -200.0f;
  clamp_mixer(quiet, {ChannelVariant::Surround51});
  EXPECT_EQ(quiet.volume_db, -144.0f);
  EXPECT_TRUE(quiet.pan.empty());
}

TEST(Mixer, ClampGivesEveryPannedChannelAPosition) {
  struct Case { ChannelVariant format; std::vector<float> read; std::vector<float> clamped; };
  const Case cases[] = {
      {ChannelVariant::Stereo, {}, {-1.0f, 1.0f}},
      {ChannelVariant::Stereo, {0.25f}, {0.25f, 1.0f}},
      {ChannelVariant::Mono, {}, {0.0f}},
      {ChannelVariant::Mono, {0.5f, 0.5f, 0.5f}, {0.5f}},
      {ChannelVariant::Quad, {1.0f}, {}},
  };
  for (const auto& c : cases) {
    Mixer m;
    m.pan = c.read;
    clamp_mixer(m, {c.format});
    EXPECT_EQ(m.pan, c.clamped) << to_text(c.format);
  }
}

TEST(Mixer, InsertStateTravelsAsBase64) {
  Insert insert{"p", {}, false, true, "", "old", std::nullopt};
  const std::uint8_t bytes[] = {'a', 'b'};
  set_insert_state(insert, bytes);
  EXPECT_EQ(insert.state, "YWI=");
  set_insert_state(insert, {});
  EXPECT_FALSE(insert.state);
}

TEST(Base64, EncodesAndDecodesWithItsGuards) {
  const std::uint8_t a[] = {'a'};
  EXPECT_EQ(base64_encode(a), "YQ==");
  EXPECT_EQ(base64_encode({}), "");
  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(base64_decode(base64_encode(all)), all);

  struct Case { const char* text; std::optional<std::vector<std::uint8_t>> bytes; };
  const std::vector<std::uint8_t> just_a = {'a'};
  const Case cases[] = {
      {"YQ==", just_a}, {"YQ", just_a}, {"Y Q\n=\t=", just_a}, {"YR==", just_a}, {"YWI=", std::vector<std::uint8_t>{'a', 'b'}},
      {"", std::vector<std::uint8_t>{}}, {" \r\n", std::vector<std::uint8_t>{}},
      {"YQ=", std::nullopt}, {"Y", std::nullopt}, {"Y=Q=", std::nullopt}, {"YQ-_", std::nullopt}, {"YQ\v=", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(base64_decode(c.text), c.bytes) << c.text;

  EXPECT_FALSE(base64_decode(std::string(89478489, 'A')));
  EXPECT_FALSE(base64_decode(std::string(89478488, 'A')));  // 67108866 bytes decoded
  EXPECT_TRUE(base64_decode(std::string(89478484, 'A')));   // 67108863 bytes
}
