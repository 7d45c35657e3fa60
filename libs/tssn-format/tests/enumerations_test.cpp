// The names of every enumeration of the session document, as the reader lists them when a name
// is unknown, and the small shapes shared by several records.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tessaphon/tssn/clip.hpp"
#include "tessaphon/tssn/document.hpp"
#include "tessaphon/tssn/location.hpp"
#include "tessaphon/tssn/mixer.hpp"
#include "tessaphon/tssn/session.hpp"
#include "tessaphon/tssn/source.hpp"
#include "tessaphon/tssn/time_records.hpp"
#include "tessaphon/tssn/track.hpp"

using namespace tessaphon::tssn;
namespace tt = tessaphon::time;
namespace midi = tessaphon::midi;

namespace {

template <class T>
std::string message_of(std::string_view text) {
  const auto r = from_json_text<T>(text);
  return r ? "ok" : r.error().message;
}

}  // namespace

TEST(Enumerations, UnknownNamesListEveryVariantInOrder) {
  struct Case {
    const char* enumeration;
    std::function<std::string(std::string_view)> read;
    const char* names;
  };
  const Case cases[] = {
      {"TrackKind", message_of<TrackKind>,
       "`Audio`, `Aux`, `Master`, `Midi`, `Instrument`, `Vca`, `Folder`, `Video`"},
      {"ChannelFormat", message_of<ChannelFormat>,
       "`Mono`, `Stereo`, `Lcr`, `Quad`, `Lcrs`, `Surround50`, `Surround51`, `Surround60`, "
       "`Surround61`, `Sdds70`, "
       "`Sdds71`, `Surround70`, `Surround71`, `Atmos702`, `Atmos712`, `Atmos502`, `Atmos512`, "
       "`Atmos504`, `Atmos514`, "
       "`Atmos704`, `Atmos714`, `Atmos706`, `Atmos716`, `Atmos904`, `Atmos914`, `Atmos906`, "
       "`Atmos916`, `Ambisonics`"},
      {"Route", message_of<OutputTarget>, "`None`, `Main`, `Bus`, `Hardware`"},
      {"AutomationMode", message_of<AutomationMode>,
       "`Off`, `Read`, `Touch`, `Latch`, `TouchLatch`, `Write`, `Trim`"},
      {"AutoParam", message_of<AutoParam>,
       "`Volume`, `Pan`, `Mute`, `SendLevel`, `SendPan`, `SendMute`, `Plugin`"},
      {"ClipContent", message_of<ClipContent>, "`Audio`, `Midi`, `Video`"},
      {"FadeShape", message_of<FadeShape>,
       "`Linear`, `EqualPower`, `SCurve`, `Exponential`, `Logarithmic`"},
      {"SourceFormat", message_of<SourceFormat>,
       "`Wav`, `Aiff`, `Flac`, `Mp3`, `Ogg`, `Aac`, `Alac`, `Caf`, `Other`"},
      {"CtrlKind", message_of<midi::CtrlKind>,
       "`Cc`, `PitchBend`, `ChannelPressure`, `PolyPressure`, `Program`"},
      {"LocationKind", message_of<LocationKind>, "`Marker`, `Selection`, `None`"},
      {"BitDepth", message_of<BitDepth>, "`Int16`, `Int24`, `Float32`"},
      {"FrameRate", message_of<tt::FrameRate>,
       "`Fps23_976`, `Fps24`, `Fps25`, `Fps29_97`, `Fps29_97Drop`, `Fps30`, `Fps47_952`, `Fps48`, "
       "`Fps50`, `Fps59_94`, "
       "`Fps59_94Drop`, `Fps60`, `Fps100`, `Fps119_88`, `Fps120`"},
      {"Tool", message_of<Tool>,
       "`Zoom`, `Trim`, `Selector`, `Grabber`, `Scrubber`, `Pencil`, `Smart`"},
      {"EditMode", message_of<EditMode>, "`Shuffle`, `Slip`, `Spot`, `Grid`, `GridRelative`"},
      {"TimeFormat", message_of<tt::TimeFormat>,
       "`BarsBeats`, `MinSecs`, `Timecode`, `FeetFrames`, `Samples`"},
      {"GridValue", message_of<tt::GridValue>,
       "`Note`, `Seconds`, `Frames`, `Timecode`, `FeetFrames`, `Samples`"},
      {"NoteValue", message_of<tt::NoteValue>,
       "`Bar`, `Whole`, `Half`, `Quarter`, `Eighth`, `Sixteenth`, `ThirtySecond`, `SixtyFourth`"},
      {"TimecodeGrid", message_of<tt::TimecodeStep>,
       "`Second`, `FiveFrames`, `Frame`, `HalfFrame`, `QuarterFrame`, `SubFrame`"},
      {"FeetFramesGrid", message_of<tt::FeetFramesStep>,
       "`Foot`, `Frame`, `QuarterFrame`, `SubFrame`"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.read(R"("nope")"),
              std::string("unknown variant `nope`, expected one of ") + c.names)
        << c.enumeration;
    // Names are compared exactly: the first name in lower case is unknown too.
    const std::string first(c.names + 1, std::string_view(c.names + 1).find('`'));
    const std::string lowered =
        "\"" + std::string(1, static_cast<char>(first[0] | 0x20)) + first.substr(1) + "\"";
    EXPECT_NE(c.read(lowered), "ok") << c.enumeration;
  }
  EXPECT_EQ(message_of<BitDepth>(R"({"Float32": null})"), "ok");
  EXPECT_EQ(message_of<BitDepth>(R"({"Float32": 1})"), "invalid type: integer `1`, expected unit");
  EXPECT_EQ(from_json_text<BitDepth>(R"("Float32")").value(), BitDepth::Float32);
}

TEST(Enumerations, SharedShapes) {
  struct Case {
    std::string message;
    std::string actual;
  };
  const Case cases[] = {
      {"ok",
       message_of<Group>(
           R"({"id": 1, "name": "g", "letter": "A", "members": [3, 3], "edit": true, "mix": false, "active": true, "color": [255, 128, 0]})")},
      {"ok", message_of<Group>(R"([1, "g", "é", [], true, false, true, [1, 2, 3]])")},
      {"invalid length 7, expected struct Group with 9 elements",
       message_of<Group>(R"([1, "g", "A", [], true, false, true])")},
      {"missing field `color`",
       message_of<Group>(
           R"({"id": 1, "name": "g", "letter": "A", "members": [], "edit": true, "mix": false, "active": true})")},
      {"invalid value: string \"AB\", expected a character",
       message_of<Group>(R"([1, "g", "AB", [], true, false, true, [1, 2, 3]])")},
      {"invalid length 2, expected an array of length 3",
       message_of<Group>(R"([1, "g", "A", [], true, false, true, [1, 2]])")},
      {"ok", message_of<RoomTone>("[7, 0, 48000]")},
      {"invalid length 2, expected struct RoomTone with 4 elements",
       message_of<RoomTone>("[7, 0]")},
      {"missing field `length`",
       message_of<RoomTone>(R"({"source": 7, "offset": 0, "gain_db": 1})")},
      {"invalid value: integer `-1`, expected u64",
       message_of<RoomTone>(R"({"source": -1, "offset": 0, "length": 1})")},
      {"ok", message_of<Range>(R"({"start": 10, "end": -10})")},
      {"missing field `start`", message_of<Range>(R"({})")},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.message);
  EXPECT_EQ(from_json_text<RoomTone>("[7, 0, 48000]").value(), (RoomTone{7, 0, 48000, 0.0f}));
  EXPECT_TRUE(from_json_text<Group>(R"([1, "g", "A", [], true, false, true, [1, 2, 3]])")
                  .value()
                  .attributes.empty());
}
