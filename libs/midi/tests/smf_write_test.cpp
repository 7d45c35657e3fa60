#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "smf_bytes.hpp"
#include "tessaphon/midi/smf.hpp"

namespace tessaphon::midi {
namespace {

using namespace testing;

const Bytes kHeader1 = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
const Bytes kEmptyChunk = {'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0xFF, 0x2F, 0x00};

Bytes written(const SmfFile& file) {
  auto bytes = write_smf(file);
  EXPECT_TRUE(bytes.has_value()) << smf_error_message(bytes.error());
  return bytes ? *bytes : Bytes{};
}

std::string write_error(const SmfFile& file) {
  const auto bytes = write_smf(file);
  return bytes ? std::string("written") : smf_error_message(bytes.error());
}

Note note(std::uint8_t pitch, std::int64_t start, std::int64_t length, std::uint8_t velocity = 100,
          std::uint8_t channel = 0) {
  return Note{pitch, velocity, 64, channel, start, length};
}

SmfFile one_track(Sequence sequence, std::uint16_t format = 1) {
  SmfFile f;
  f.tracks.push_back(SmfTrack{"", std::move(sequence)});
  f.format = format;
  return f;
}

// The data of the last track chunk, End of Track included.
Bytes last_track_data(const Bytes& file) {
  std::size_t p = 14;
  std::size_t start = 0;
  std::size_t size = 0;
  while (p + 8 <= file.size()) {
    size = (std::size_t{file[p + 4]} << 24) | (file[p + 5] << 16) | (file[p + 6] << 8) | file[p + 7];
    start = p + 8;
    p = start + size;
  }
  return Bytes(file.begin() + start, file.begin() + start + size);
}

Bytes with_end(Bytes events) {
  append(events, kEndOfTrack);
  return events;
}

TEST(SmfWrite, EmptyDocuments) {
  Bytes format1 = kHeader1;
  append(format1, {0, 0, 0x03, 0xC0});
  EXPECT_EQ(written(SmfFile{}), format1);

  Bytes format0 = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x03, 0xC0};
  append(format0, kEmptyChunk);
  SmfFile empty0;
  empty0.format = 0;
  EXPECT_EQ(written(empty0), format0);

  SmfFile odd = one_track({});
  odd.format = 7;  // any format but 0 is written as 1
  const Bytes odd_bytes = written(odd);
  EXPECT_EQ(Bytes(odd_bytes.begin(), odd_bytes.begin() + 12), (Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2}));
}

TEST(SmfWrite, OneNoteInFormatOne) {
  Bytes expected = kHeader1;
  append(expected, {0, 2, 0x03, 0xC0});
  append(expected, kEmptyChunk);
  append(expected, chunk("MTrk", {0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00}));
  EXPECT_EQ(written(one_track({{note(60, 0, 480)}, {}, {}})), expected);
}

TEST(SmfWrite, EncodesNotesControllersAndConductorEvents) {
  using K = CtrlKind::Kind;
  struct Case {
    const char* what;
    SmfFile file;
    Bytes track;  // the last chunk's events before End of Track
  };
  SmfFile conductor;
  conductor.tempos = {{0, 120.0}, {960, 0.001}};
  conductor.meters = {{0, 6, 8}};
  conductor.keys = {{0, 9, true}, {0, -3, false}};
  conductor.markers = {{-5, "Go"}};
  const Case cases[] = {
      {"same start twice: the longer stays", one_track({{note(60, 0, 480), note(60, 0, 960)}, {}, {}}),
       {0x00, 0x90, 60, 100, 0x87, 0x40, 0x80, 60, 64}},
      {"overlap: the earlier ends where the later starts", one_track({{note(60, 0, 960), note(60, 480, 480)}, {}, {}}),
       {0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 64, 0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 64}},
      {"negative start, velocity 0", one_track({{note(60, -50, 20, 0)}, {}, {}}),
       {0x00, 0x90, 60, 1, 0x01, 0x80, 60, 64}},
      {"out of range values are held", one_track({{Note{200, 200, 200, 0x13, 0, 1}}, {}, {}}),
       {0x00, 0x93, 127, 127, 0x01, 0x83, 127, 127}},
      {"note-off, controller, note-on at one tick",
       one_track({{note(60, 0, 480), note(62, 480, 480)}, {{480, 0, {K::Cc, 7}, 90}}, {}}),
       {0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 64, 0x00, 0xB0, 7, 90, 0x00, 0x90, 62, 100, 0x83, 0x60, 0x80, 62, 64}},
      {"running status for consecutive note-ons", one_track({{note(60, 0, 480), note(64, 0, 480)}, {}, {}}),
       {0x00, 0x90, 60, 100, 0x00, 64, 100, 0x83, 0x60, 0x80, 60, 64, 0x00, 64, 64}},
      {"every controller kind, values held",
       one_track({{},
                   {{0, 1, {K::Cc, 200}, 300},
                    {0, 1, {K::PitchBend, 0}, -9000},
                    {0, 1, {K::PitchBend, 0}, 8191},
                    {0, 1, {K::ChannelPressure, 0}, -1},
                    {0, 1, {K::PolyPressure, 61}, 5},
                    {-3, 1, {K::Program, 0}, 12}},
                   {}}),
       {0x00, 0xB1, 127, 127, 0x00, 0xE1, 0, 0, 0x00, 0x7F, 0x7F, 0x00, 0xD1, 0, 0x00, 0xA1, 61, 5, 0x00, 0xC1, 12}},
      {"conductor events in format 0", [&] { auto f = conductor; f.format = 0; return f; }(),
       {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,              // 120 bpm
        0x00, 0xFF, 0x58, 0x04, 0x06, 0x03, 0x18, 0x08,        // 6/8
        0x00, 0xFF, 0x59, 0x02, 0x07, 0x01,                    // 9 sharps held at 7
        0x00, 0xFF, 0x59, 0x02, 0xFD, 0x00,
        0x00, 0xFF, 0x06, 0x02, 'G', 'o',                      // negative tick at 0
        0x87, 0x40, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF}},      // 0.001 bpm held at the largest
      {"track name first", [] { auto f = one_track({{}, {{0, 0, {K::Program, 0}, 3}}, {}}); f.tracks[0].name = "Lead"; return f; }(),
       {0x00, 0xFF, 0x03, 0x04, 'L', 'e', 'a', 'd', 0x00, 0xC0, 3}},
  };
  for (const Case& c : cases) EXPECT_EQ(last_track_data(written(c.file)), with_end(c.track)) << c.what;
}

TEST(SmfWrite, WritesASplitSysExMessageAsOneRun) {
  Sequence s;
  s.sysex = {{10, 0xF0, {0x43, 0x12}}, {20, 0xF7, {0x00, 0xF7}}, {20, 0xF0, {0x7E, 0xF7}}};
  EXPECT_EQ(last_track_data(written(one_track(s))),
            with_end({0x0A, 0xF0, 0x02, 0x43, 0x12, 0x0A, 0xF7, 0x02, 0x00, 0xF7, 0x00, 0xF0, 0x02, 0x7E, 0xF7}));
  s.notes = {note(60, 15, 100)};
  EXPECT_EQ(write_error(one_track(s)), "cannot write MIDI file: event ordering would interleave split SysEx packets");
}

TEST(SmfWrite, RefusesWhatAFileCannotHold) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const auto with_tempo = [](double bpm) { SmfFile f; f.tempos = {{0, bpm}}; return f; };
  const auto with_sysex = [](std::vector<SysExEvent> packets) {
    Sequence s;
    s.sysex = std::move(packets);
    return one_track(s);
  };
  const auto tracks = [](std::size_t count, std::uint16_t format) {
    SmfFile f;
    f.tracks.resize(count);
    f.format = format;
    return f;
  };
  SmfFile big_payload = with_sysex({{0, 0xF0, Bytes(kSmfMaxSysExBytes, 1)}, {0, 0xF7, {1}}});
  SmfFile many_packets = with_sysex(std::vector<SysExEvent>(kSmfMaxSysExPackets + 1, SysExEvent{0, 0xF7, {}}));
  SmfFile bad_meter;
  bad_meter.meters = {{0, 3, 6}};
  struct Case {
    const char* what;
    SmfFile file;
    std::string message;
  };
  const Case cases[] = {
      {"tempo 0", with_tempo(0.0), "cannot write MIDI file: invalid tempo 0 bpm"},
      {"tempo NaN", with_tempo(nan), "cannot write MIDI file: invalid tempo NaN bpm"},
      {"negative tempo", with_tempo(-120.0), "cannot write MIDI file: invalid tempo -120 bpm"},
      {"infinite tempo", with_tempo(inf), "cannot write MIDI file: invalid tempo inf bpm"},
      {"meter 3/6", bad_meter, "cannot write MIDI file: meter denominator 6 is not a power of two"},
      {"SysEx status F2", with_sysex({{0, 0xF2, {}}}), "cannot write MIDI file: SysEx status must be F0 or F7"},
      {"SysEx payload", big_payload, "SysEx payload exceeds the file limit of 16777216 bytes"},
      {"SysEx packets", many_packets, "MIDI file has more than 262144 SysEx packets"},
      {"65535 tracks", tracks(65535, 1), "cannot write MIDI file: more than 65535 tracks"},
      {"65535 tracks in format 0", tracks(65535, 0), "cannot write MIDI file: more than 65535 tracks"},
      {"delta too large", one_track({{}, {{0x10000000, 0, {}, 1}}, {}}),
       "cannot write MIDI file: value 268435456 does not fit in a MIDI variable-length quantity"},
  };
  for (const Case& c : cases) EXPECT_EQ(write_error(c.file), c.message) << c.what;
  EXPECT_EQ(write_error(tracks(65534, 1)), "written");
  EXPECT_EQ(write_error(one_track({{}, {{0x0FFFFFFF, 0, {}, 1}}, {}})), "written");
}

TEST(SmfWrite, RoundTripsThroughTheReader) {
  using K = CtrlKind::Kind;
  SmfFile file;
  file.tempos = {{0, 120.0}, {1920, 97.3}};
  file.meters = {{0, 7, 8}, {3840, 4, 4}};
  file.keys = {{0, -2, true}};
  file.markers = {{960, "Verse"}, {1920, "Chorus ♯"}};
  Sequence lead;
  lead.notes = {note(60, 0, 480, 100, 0), note(64, 0, 960, 90, 0), note(60, 480, 480, 80, 0), note(67, 100, 1, 1, 9)};
  lead.notes[1].release_velocity = 12;
  lead.ctrls = {{0, 0, {K::Program, 0}, 5}, {0, 0, {K::Cc, 7}, 100}, {240, 9, {K::PitchBend, 0}, -8192},
                {240, 9, {K::PitchBend, 0}, 8191}, {300, 3, {K::ChannelPressure, 0}, 64}, {300, 3, {K::PolyPressure, 64}, 1}};
  lead.sysex = {{0, 0xF0, {0x7E, 0x7F, 0x09, 0x01, 0xF7}}, {500, 0xF0, {0x43}}, {600, 0xF7, {0x10, 0xF7}}, {700, 0xF7, {0x01}}};
  Sequence bass;
  bass.notes = {note(36, 0, 3840, 127, 1), note(38, 3840, 1920, 64, 1)};
  sequence_sort_events(lead);
  sequence_sort_events(bass);
  file.tracks = {{"Lead", lead}, {"", bass}};

  const auto read = read_smf(written(file));
  ASSERT_TRUE(read.has_value()) << smf_error_message(read.error());
  const SmfFile& back = read->file;
  EXPECT_EQ(back.tracks, file.tracks);
  EXPECT_EQ(back.meters, file.meters);
  EXPECT_EQ(back.keys, file.keys);
  EXPECT_EQ(back.markers, file.markers);
  ASSERT_EQ(back.tempos.size(), 2u);
  EXPECT_EQ(back.tempos[0], file.tempos[0]);
  EXPECT_EQ(back.tempos[1].tick, 1920);
  EXPECT_NEAR(back.tempos[1].bpm, 97.3, 1e-4);  // whole microseconds a quarter note
  EXPECT_EQ(read->end_tick, 5760);

  SmfFile single = file;
  single.format = 0;
  const auto merged = read_smf(written(single));
  ASSERT_TRUE(merged.has_value());
  ASSERT_EQ(merged->file.tracks.size(), 1u);
  EXPECT_EQ(merged->file.tracks[0].name, "Lead");
  EXPECT_EQ(merged->file.tracks[0].sequence.notes.size(), 6u);
}

}  // namespace
}  // namespace tessaphon::midi
