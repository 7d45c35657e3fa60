#include "tessaphon/engine/core/json_value.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json_list.hpp"
#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/inspect/record_json.hpp"
#include "tessaphon/engine/core/result_values.hpp"
#include "tessaphon/tssn/session.hpp"
#include "tessaphon/tssn/track_creation.hpp"

namespace tessaphon::engine {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr float kInfF = std::numeric_limits<float>::infinity();

TEST(JsonValue, FieldsByKindInKeyOrder) {
  Json object = Json::object();
  add_field(object, "volume_db", 0.5f);
  add_field(object, "pan", -kInfF);
  add_field(object, "mute", true);
  add_field(object, "offset", std::int64_t{-3});
  add_field(object, "id", std::uint64_t{18446744073709551615u});
  add_field(object, "rate", std::pair<std::int64_t, std::int64_t>{48000, 1001});
  add_field(object, "ratio", kNan);
  add_field(object, "group", std::optional<std::uint64_t>{});
  add_field(object, "name", "first");
  add_field(object, "name", "second");  // a key added again keeps the last value
  add_field(object, "Zeta", std::uint8_t{7});
  EXPECT_EQ(json_text(object),
            R"({"Zeta":7,"group":null,"id":18446744073709551615,"mute":true,"name":"second",)"
            R"("offset":-3,"pan":null,"rate":[48000,1001],"ratio":null,"volume_db":0.5})");
  EXPECT_TRUE(object["id"].is_number_unsigned());

  Json lists = Json::object();
  const std::vector<double> values = {1.0, kNan, std::numeric_limits<double>::infinity()};
  const std::vector<std::string> texts = {"b", "a"};
  add_field(lists, "values", std::span<const double>(values));
  add_field(lists, "texts", std::span<const std::string>(texts));
  push_element(lists["values"], -kNan);
  EXPECT_EQ(json_text(lists), R"({"texts":["b","a"],"values":[1.0,null,null,null]})");
}

TEST(JsonValue, PathsMustBeValidUtf8) {
  Json object = Json::object();
  ASSERT_TRUE(add_path_field(object, "path", "/plug-ins/Échos.clap").has_value());
  EXPECT_EQ(object["path"], "/plug-ins/Échos.clap");
  const auto refused = add_path_field(object, "bad", std::string("/plug-ins/\xff.clap"));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "path contains invalid UTF-8 characters");
  EXPECT_FALSE(object.contains("bad"));
  // Text that slipped in unchecked is written with its bad bytes replaced, never thrown over.
  EXPECT_EQ(json_text(Json(std::string("a\xff"))), "\"a\xEF\xBF\xBD\"");
}

TEST(JsonValue, ListOfRecordsFailsWhole) {
  const std::vector<std::string> paths = {"/a.vst3", std::string("/\xfe.vst3"), "/c.vst3"};
  const auto describe = [](const std::string& path) -> std::expected<Json, std::string> {
    Json entry = Json::object();
    if (auto added = add_path_field(entry, "path", path); !added) return std::unexpected(added.error());
    return entry;
  };
  const auto refused = convert_list(paths, describe);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), kInvalidPathText);
  const std::vector<std::string> good = {"/a.vst3", "/c.vst3"};
  EXPECT_EQ(json_text(*convert_list(good, describe)), R"([{"path":"/a.vst3"},{"path":"/c.vst3"}])");
}

TEST(ResultValues, AlternativesMapsAndSets) {
  EXPECT_EQ(json_text(alternative_json("Gain", json_number(0.5))), R"({"Gain":0.5})");
  EXPECT_EQ(json_text(alternative_json("Gain", json_number(kNan))), R"({"Gain":null})");
  EXPECT_EQ(json_text(alternative_json("Bus", std::uint64_t{12})), R"({"Bus":12})");
  EXPECT_EQ(json_text(text_double_map_json({{"b", 2.0}, {"a", kNan}})), R"({"a":null,"b":2.0})");
  EXPECT_EQ(json_text(text_set_json({"view.b", "midi.input.Keys"})), R"(["midi.input.Keys","view.b"])");
  EXPECT_EQ(json_text(key_list_json({{"z", 1.0}, {"y", 2.0}})), R"(["y","z"])");
}

TEST(ResultValues, ErrorTexts) {
  struct Case {
    CommandError error;
    const char* text;
  };
  const Case cases[] = {
      {CommandError::unknown_command("track.nwe"), "unknown command `track.nwe`"},
      {CommandError::not_available("clip.rename", "nothing is selected"),
       "`clip.rename` is not available: nothing is selected"},
      {bad_parameters_error("event.tempo_linear", "tempo 1200 is outside 5 to 1000 BPM"),
       "bad parameters for `event.tempo_linear`: tempo 1200 is outside 5 to 1000 BPM"},
      {path_error("/presets/Vox.json", "No such file or directory"),
       "/presets/Vox.json: No such file or directory"},
      {CommandError::failed("the disk is full"), "the disk is full"},
      {CommandError::unsupported("AU plug-ins"), "unsupported: AU plug-ins"},
      {CommandError::internal("edit.cut", "lost track"), "internal error in `edit.cut`: lost track"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_text(c.error), c.text);
  EXPECT_EQ(path_error("p", "e").kind, CommandError::Kind::Message);
}

TEST(ResultValues, InsertFromValueIsLenient) {
  EXPECT_EQ(insert_from_value(Json("eq_7band")), std::nullopt);
  EXPECT_EQ(insert_from_value(Json(nullptr)), std::nullopt);
  EXPECT_EQ(insert_from_value(Json::object({{"params", Json::object()}})), std::nullopt);  // no plugin
  const auto insert = insert_from_value(
      Json::parse(R"({"plugin":"compressor","params":{"ratio":4.0,"knee":null},"bypass":true})"));
  ASSERT_TRUE(insert.has_value());
  EXPECT_EQ(insert->plugin, "compressor");
  EXPECT_TRUE(insert->bypass);
  EXPECT_TRUE(insert->active);
  EXPECT_EQ(insert->params.at("ratio"), 4.0f);
}

TEST(RecordJson, MixerStripAndItsParts) {
  auto mixer = tssn::new_mixer(tssn::ChannelFormat{tssn::ChannelVariant::Mono, 0});
  mixer.volume_db = -kInfF;
  mixer.input = tssn::OutputTarget::to_hardware("in 1");
  mixer.output = tssn::OutputTarget::to_bus(9);
  tssn::Insert insert;
  insert.plugin = "eq_7band";
  insert.params = {{"gain", 0.25f}};
  mixer.inserts.assign(2, std::nullopt);
  mixer.inserts[1] = insert;
  mixer.sends.clear();
  const auto strip = to_json_value(mixer);
  EXPECT_TRUE(strip["volume_db"].is_null());
  EXPECT_EQ(json_text(strip["input"]), R"({"Hardware":"in 1"})");
  EXPECT_EQ(json_text(strip["output"]), R"({"Bus":9})");
  EXPECT_EQ(json_text(strip["inserts"]),
            R"([null,{"active":true,"bypass":false,"params":{"gain":0.25},"plugin":"eq_7band",)"
            R"("preset":"","sample":null,"state":null}])");
  EXPECT_EQ(strip["automation_mode"], "Read");
  EXPECT_TRUE(strip["vca"].is_null());
  EXPECT_TRUE(strip["surround"].is_null());  // absent nested record: null, not an empty object
  std::vector<std::string> keys;
  for (const auto& [key, value] : strip.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"automation_mode", "input", "inserts", "mute", "output", "pan",
                                            "phase_invert", "sends", "solo", "solo_safe", "surround",
                                            "trim_db", "vca", "volume_db"}));

  EXPECT_EQ(json_text(to_json_value(tssn::ChannelFormat{tssn::ChannelVariant::Ambisonics, 3})),
            R"({"Ambisonics":3})");
  EXPECT_EQ(to_json_value(tssn::OutputTarget::none()), "None");
  // A float is widened, not reprinted from its shortest decimal form.
  tssn::SendSlot send;
  send.level_db = 0.1f;
  EXPECT_EQ(to_json_value(send)["level_db"].get<double>(), static_cast<double>(0.1f));
}

TEST(RecordJson, EditStateCarriesEveryKey) {
  auto edit = tssn::default_edit_state();
  edit.flags = {"midi.input.Keys"};
  edit.values = {{"clip_fx.3.gain", kNan}};
  const auto value = to_json_value(edit);
  EXPECT_EQ(value.size(), 45u);
  EXPECT_EQ(json_text(value["values"]), R"({"clip_fx.3.gain":null})");
  EXPECT_EQ(json_text(value["selection"]), R"({"end":0,"start":0})");
  EXPECT_TRUE(value["zoom_toggle"].is_null());
  EXPECT_EQ(value["zoom"]["presets"].size(), 5u);
}

TEST(RecordJson, TrackVolumeRows) {
  auto session = tssn::new_session();
  session.tracks.push_back(tssn::new_track(5, "Audio 1", tssn::TrackKind::Audio, {}, {}));
  session.tracks[0].mixer.volume_db = -6.0f;
  const std::uint64_t ids[] = {5, 99};
  EXPECT_EQ(json_text(track_volume_rows(session, ids)), R"([{"db":-6.0,"track":5}])");
}

}  // namespace
}  // namespace tessaphon::engine
