#include "tessaphon/engine/core/argument_lists.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

TEST(ArgumentLists, TextsKindsAndPitches) {
  EXPECT_THAT(first_texts(Json::parse(R"(["a", 1, "b"])"), 2), ElementsAre("a", "b"));
  Json many = Json::array();
  for (int i = 0; i < 70; ++i) many.push_back("device " + std::to_string(i));
  const auto texts = first_texts(many, 64);
  ASSERT_EQ(texts.size(), 64u);
  EXPECT_EQ(texts.back(), "device 63");

  EXPECT_THAT(midi_kinds_in(Json::parse(R"(["cc", "CC", "sysex", 3, "cc ", "cc"])")),
              ElementsAre("cc", "sysex", "cc"));
  EXPECT_EQ(midi_kind_name("realtime"), "realtime");
  EXPECT_EQ(midi_kind_name("Realtime"), std::nullopt);

  EXPECT_THAT(pitches_in(Json::parse(R"([60, -5, 200, 61.0, "62", 9223372036854775808, -9223372036854775808])")),
              ElementsAre(60, 0, 127, 0));
  Json twenty = Json::array();
  for (int i = 0; i < 20; ++i) twenty.push_back(40 + i);
  EXPECT_EQ(pitches_in(twenty).size(), 16u);
  EXPECT_EQ(pitches_in(twenty).back(), 55);
  EXPECT_THAT(pitches_in(Json::object()), IsEmpty());
}

TEST(ArgumentLists, ParameterObjects) {
  const std::string long_key(70, 'k');
  Json params = Json::parse(R"({"gain": 40, "mix": "x", "q": 0.7, "gainx": 99})");
  params[long_key] = 1.5;
  EXPECT_THAT(clip_effect_params(params), ElementsAre(Pair("gain", 24.0), Pair("gainx", 99.0),
                                                      Pair(std::string(64, 'k'), 1.5), Pair("q", 0.7)));
  EXPECT_THAT(clip_effect_params(Json::parse(R"({"gain": -200})")), ElementsAre(Pair("gain", -144.0)));
  EXPECT_THAT(numeric_params(params), ElementsAre(Pair("gain", 40.0), Pair("gainx", 99.0), Pair(long_key, 1.5),
                                                  Pair("q", 0.7)));
  EXPECT_THAT(numeric_params(Json::array({1, 2})), IsEmpty());
  EXPECT_THAT(clip_effect_params(Json::parse(R"({"gain": null, "a": true})")), IsEmpty());
}

TEST(ArgumentLists, KeyedEditStateEntries) {
  tssn::EditState edit;
  edit.flags = {"midi.input.Port 1", "midi.input.Keys", "midi.input.", "midi.inputs", "midi.filter.cc",
                "midi.filter.CC", "view.x"};
  EXPECT_THAT(enabled_midi_inputs(edit), ElementsAre("", "Keys", "Port 1"));
  EXPECT_THAT(filtered_midi_kinds(edit, kMidiKinds), ElementsAre("cc"));

  edit.values = {{"clip_fx.12.gain", -3.0}, {"clip_fx.12.mix", 0.5}, {"clip_fx.120.gain", 9.0},
                 {"clip_fx.1.gain", 1.0}};
  EXPECT_THAT(clip_effect_values(edit, 12), ElementsAre(Pair("gain", -3.0), Pair("mix", 0.5)));
  EXPECT_THAT(clip_effect_values(edit, 7), IsEmpty());
}

TEST(ArgumentLists, ClipEffectValuesOfAListOfClips) {
  const std::vector<tssn::Clip> clips = {testing::audio_clip(1, 0, 1),
                                         testing::audio_clip(12, 0, 1)};
  const std::map<std::string, double, std::less<>> values = {{"clip_fx.1.gain", 1.0},
                                                             {"clip_fx.1.eq", 2.0},
                                                             {"clip_fx.12.gain", 3.0},
                                                             {"clip_fx.2.gain", 4.0}};
  const auto effects = clip_effect_values(clips, values);
  using Entry = std::pair<std::string, double>;
  EXPECT_THAT(effects[0], ElementsAre(Entry{"clip_fx.1.eq", 2.0}, Entry{"clip_fx.1.gain", 1.0}));
  EXPECT_THAT(effects[1], ElementsAre(Entry{"clip_fx.12.gain", 3.0}));
}

}  // namespace
}  // namespace tessaphon::engine
