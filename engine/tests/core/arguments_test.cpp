#include "tessaphon/engine/core/arguments.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "session_builder.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

Json parse(const char* text) { return Json::parse(text); }

std::string refusal_text(const CommandError& error) { return to_text(error); }

Engine engine_with(tssn::Session session) { return engine_new(std::move(session)); }

TEST(PositionArgument, NumbersSecondsAndCounterTexts) {
  auto session = tssn::new_session();
  session.sample_rate = 44100;
  session.edit.main_counter = time::TimeFormat::Samples;
  const Engine engine = engine_with(std::move(session));
  struct Case {
    const char* params;
    std::optional<std::int64_t> position;
  };
  const Case cases[] = {
      {R"({"at": 48000})", 48000},
      {R"({"at": 1.5})", 2},
      {R"({"at": -2.5})", -3},
      {R"({"at": -5000})", -5000},
      {R"({"at": 1e300})", 1'099'511'627'776},
      {R"({"at": -1e300})", -1'099'511'627'776},
      {R"({"at": 18446744073709551615})", 1'099'511'627'776},  // above the signed range
      {R"({"at": {"seconds": 0.5}})", 22050},
      {R"({"at": {"seconds": 2, "frames": 9}})", 88200},  // other keys are ignored
      {R"({"at": "samples:1000"})", 1000},
      {R"({"at": "SAMPLES:1000"})", 1000},
      {R"({"at": "1000"})", 1000},  // the main counter's format first
      {R"({})", std::nullopt},
      {R"([1, 2])", std::nullopt},  // not an object: no keys
  };
  for (const auto& c : cases) {
    auto position = parse_position_arg(engine, "transport.locate", parse(c.params), "at");
    ASSERT_TRUE(position) << c.params << ": " << refusal_text(position.error());
    EXPECT_EQ(*position, c.position) << c.params;
  }
}

TEST(PositionArgument, RefusalsNameTheCommandAndTheValue) {
  const Engine engine = engine_with(tssn::new_session());
  struct Case {
    const char* params;
    const char* text;
  };
  const Case cases[] = {
      {R"({"at": "xyz"})", "bad parameters for `edit.paste`: cannot parse position `xyz`"},
      {R"({"at": "timecode:garbage"})", "bad parameters for `edit.paste`: cannot parse position `timecode:garbage`"},
      {R"({"at": "samples:"})", "bad parameters for `edit.paste`: cannot parse position `samples:`"},
      {R"({"at": null})", "bad parameters for `edit.paste`: `at` must be samples, {seconds}, or a time string"},
      {R"({"at": true})", "bad parameters for `edit.paste`: `at` must be samples, {seconds}, or a time string"},
      {R"({"at": [1]})", "bad parameters for `edit.paste`: `at` must be samples, {seconds}, or a time string"},
      {R"({"at": {"secs": 1}})", "bad parameters for `edit.paste`: `at` must be samples, {seconds}, or a time string"},
      {R"({"at": {"seconds": "1"}})", "bad parameters for `edit.paste`: `at` must be samples, {seconds}, or a time string"},
  };
  for (const auto& c : cases) {
    auto position = parse_position_arg(engine, "edit.paste", parse(c.params), "at");
    ASSERT_FALSE(position) << c.params;
    EXPECT_EQ(refusal_text(position.error()), c.text);
  }
}

TEST(RangeArgument, FallsBackToTheSelectionAndOrdersThePair) {
  auto session = tssn::new_session();
  session.edit.selection = {500, 400};  // returned as stored when nothing is given
  const Engine engine = engine_with(std::move(session));
  struct Case {
    const char* params;
    tssn::Range range;
  };
  const Case cases[] = {
      {R"({})", {500, 400}},
      {R"({"start": 100, "end": 50})", {50, 100}},
      {R"({"start": 100, "length": -30})", {70, 100}},
      {R"({"start": 100, "length": 30, "end": 120})", {100, 120}},  // "end" wins over "length"
      {R"({"start": 100})", {100, 100}},
      {R"({"length": 48000})", {500, 48500}},
      {R"({"start": null, "end": 10})", {10, 500}},
      {R"({"start": 9223372036854775807, "length": 1099511627776})", {1099511627776, 2199023255552}},
  };
  for (const auto& c : cases) {
    auto range = resolve_range(engine, "edit.clear", parse(c.params));
    ASSERT_TRUE(range) << c.params;
    EXPECT_EQ(*range, c.range) << c.params;
  }
  auto refused = resolve_range(engine, "edit.clear", parse(R"({"start": true, "end": null})"));
  ASSERT_FALSE(refused);  // the first refusal, in the order start, end, length
  EXPECT_EQ(refusal_text(refused.error()),
            "bad parameters for `edit.clear`: `start` must be samples, {seconds}, or a time string");
  refused = resolve_range(engine, "edit.clear", parse(R"({"end": null})"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refusal_text(refused.error()),
            "bad parameters for `edit.clear`: `end` must be samples, {seconds}, or a time string");
}

tssn::Session session_with_tracks() {
  auto session = tssn::new_session();
  session.tracks = {testing::track(3), testing::track(5), testing::track(8)};
  session.tracks[0].name = "Drums";
  session.tracks[1].name = "Bass";
  session.tracks[2].name = "bass";
  session.edit.selected_tracks = {8, 42, 3};
  return session;
}

TEST(TrackArguments, IdsNamesAndTheSelection) {
  auto session = session_with_tracks();
  session.tracks[2].name = "Keys";
  const Engine engine = engine_with(std::move(session));
  struct Case {
    const char* params;
    std::vector<std::uint64_t> ids;
  };
  const Case cases[] = {
      {R"({"tracks": [3, "Bass", 3]})", {3, 5}},
      {R"({"tracks": ["bass"]})", {5}},  // no exact match: letter case is ignored
      {R"({"tracks": []})", {}},         // does not fall back
      {R"({"tracks": "Bass", "track": 8})", {8}},
      {R"({"tracks": "Bass"})", {3, 8}},  // selection in session order, unknown ids skipped
      {R"({"track": "KEYS"})", {8}},
  };
  for (const auto& c : cases) {
    auto ids = tracks_from_params(engine, "track.rename", parse(c.params));
    ASSERT_TRUE(ids) << c.params << ": " << refusal_text(ids.error());
    EXPECT_EQ(*ids, c.ids) << c.params;
  }
}

TEST(TrackArguments, Refusals) {
  const Engine engine = engine_with(session_with_tracks());
  struct Case {
    const char* params;
    const char* text;
  };
  const Case cases[] = {
      {R"({"track": 7})", "no track with id 7"},
      {R"({"track": "Piano"})", "no track named `Piano`"},
      {R"({"track": -1})", "`track` must be a track id or name"},
      {R"({"track": null})", "`track` must be a track id or name"},
      {R"({"track": 3.0})", "`track` must be a track id or name"},
      {R"({"tracks": [true]})", "unknown track true"},
      {R"({"tracks": ["Nope"]})", R"(unknown track "Nope")"},
      {R"({"tracks": [3, 99]})", "unknown track 99"},
      {R"({"tracks": []})", "no tracks: pass `track`/`tracks` or select tracks"},
  };
  for (const auto& c : cases) {
    auto ids = resolve_tracks(engine, "mix.mute", parse(c.params));
    ASSERT_FALSE(ids) << c.params;
    EXPECT_EQ(refusal_text(ids.error()), std::string("bad parameters for `mix.mute`: ") + c.text);
  }
  const Engine empty = engine_with(tssn::new_session());
  auto none = resolve_tracks(empty, "mix.mute", Json::object());
  ASSERT_FALSE(none);
  EXPECT_EQ(refusal_text(none.error()), "bad parameters for `mix.mute`: no tracks: pass `track`/`tracks` or select tracks");
}

TEST(ClipArguments, ExplicitListsThenTheSelection) {
  auto session = tssn::new_session();
  session.tracks = {testing::track(1, {testing::audio_clip(10, 0, 100), testing::audio_clip(11, 100, 100)}),
                    testing::track(2, {testing::audio_clip(20, 50, 100)})};
  session.edit.selected_tracks = {1};
  session.edit.selection = {100, 100};  // a point: clips that hold it; a clip ending there does not
  Engine engine = engine_with(std::move(session));
  EXPECT_THAT(resolve_clips(engine, parse(R"({"clips": [5, "x", 5, -1, 2.5]})")), ElementsAre(5));
  EXPECT_THAT(resolve_clips(engine, parse(R"({"clips": []})")), IsEmpty());
  EXPECT_THAT(resolve_clips(engine, parse(R"({"clip": 7})")), ElementsAre(7));
  EXPECT_THAT(resolve_clips(engine, parse(R"({"clip": "5"})")), ElementsAre(11));
  engine.session_mut().edit.selection = {60, 120};
  EXPECT_THAT(resolve_clips(engine, Json::object()), ElementsAre(10, 11));
  engine.session_mut().edit.selected_clips = {20, 10};
  EXPECT_THAT(resolve_clips(engine, Json::object()), ElementsAre(20, 10));

  EXPECT_EQ(require_clip_id(parse(R"({"clip": 4})"), "clip.rename"), 4u);
  for (const char* params : {R"({})", R"({"clip": "4"})", R"({"clip": -4})", R"({"clips": [4]})"}) {
    auto id = require_clip_id(parse(params), "clip.rename");
    ASSERT_FALSE(id) << params;
    EXPECT_EQ(refusal_text(id.error()), "bad parameters for `clip.rename`: `clip` id required");
  }
}

TEST(TypedLookups, TakeOnlyTheirOwnKind) {
  const Json params = parse(R"({"s": "text", "b": true, "bs": "true", "n": 1, "f": 2.5, "big": 18446744073709551615,
                                "neg": -3.5})");
  EXPECT_EQ(param_str(params, "s"), "text");
  EXPECT_EQ(param_str(params, "n"), std::nullopt);
  EXPECT_TRUE(param_bool_or(params, "b", false));
  EXPECT_FALSE(param_bool_or(params, "bs", false));
  EXPECT_FALSE(param_bool_or(params, "n", false));
  EXPECT_EQ(param_i64_or(params, "n", 9), 1);
  EXPECT_EQ(param_i64_or(params, "f", 9), 3);
  EXPECT_EQ(param_i64_or(params, "neg", 9), -4);
  EXPECT_EQ(param_i64_or(params, "big", 9), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(param_i64_or(params, "s", 9), 9);
  EXPECT_EQ(param_i64_or(params, "missing", 9), 9);
  EXPECT_EQ(param_get(Json::array({1}), "0"), nullptr);
}

}  // namespace
}  // namespace tessaphon::engine
