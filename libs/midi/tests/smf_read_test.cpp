#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "smf_bytes.hpp"
#include "tessaphon/midi/smf.hpp"

namespace tessaphon::midi {
namespace {

using namespace testing;

std::string strict_error(const Bytes& bytes) {
  const auto read = read_smf(bytes);
  return read ? std::string("read") : smf_error_message(read.error());
}

std::string lenient_error(const Bytes& bytes) {
  const auto read = read_smf_lenient(bytes);
  return read ? std::string("read") : smf_error_message(read.error());
}

SmfLenientRead lenient(const Bytes& bytes) {
  auto read = read_smf_lenient(bytes);
  EXPECT_TRUE(read.has_value()) << smf_error_message(read.error());
  return read ? std::move(*read) : SmfLenientRead{};
}

SmfRead strict(const Bytes& bytes) {
  auto read = read_smf(bytes);
  EXPECT_TRUE(read.has_value()) << smf_error_message(read.error());
  return read ? std::move(*read) : SmfRead{};
}

Note note(std::uint8_t pitch, std::int64_t start, std::int64_t length, std::uint8_t velocity = 100,
          std::uint8_t release = 64, std::uint8_t channel = 0) {
  return Note{pitch, velocity, release, channel, start, length};
}

TEST(SmfRead, RefusesBrokenHeadersInBothModesWhereNothingCanBeRead) {
  Bytes short_header = smf(0, 0x03, 0xC0);
  short_header[7] = 5;
  Bytes smpte23 = smf(0, 0xE9, 40);  // -23 frames per second
  Bytes smpte_zero = smf(0, 0xE7, 0);  // 25 frames per second, 0 ticks per frame
  const Bytes tiny_long_header = {'M', 'T', 'h', 'd', 0, 0, 0, 9, 0, 1, 0, 1, 0};
  struct Case {
    const char* what;
    Bytes bytes;
    std::string message;
  };
  const Case cases[] = {
      {"three bytes", {'M', 'T', 'h'}, "not a Standard MIDI File (missing MThd header)"},
      {"another format", text_bytes("RIFF0000WAVEfmt "), "not a Standard MIDI File (missing MThd header)"},
      {"no header length", {'M', 'T', 'h', 'd', 0, 0}, "unexpected end of data at byte 4"},
      {"header length 5", short_header, "invalid MIDI data at byte 4: header chunk shorter than 6 bytes"},
      {"23 frames", smpte23, "invalid MIDI data at byte 12: invalid SMPTE division"},
      {"0 ticks a frame", smpte_zero, "invalid MIDI data at byte 12: invalid SMPTE division"},
      {"0 per quarter", smf(0, 0, 0), "invalid MIDI data at byte 12: division of 0 ticks per quarter note"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(strict_error(c.bytes), c.message) << c.what;
    EXPECT_EQ(lenient_error(c.bytes), c.message) << c.what;
  }
  EXPECT_EQ(lenient_error(tiny_long_header), "unexpected end of data at byte 8");
}

TEST(SmfRead, StrictRefusesWhatLenientReadsWithAWarning) {
  Bytes format3 = smf(3, 0x03, 0xC0, {ended_track({0x00, 0xB0, 7, 100})});
  Bytes long_header = smf(1, 0x03, 0xC0, {ended_track({0x00, 0xB0, 7, 100})});
  long_header[7] = 200;
  Bytes garbage_between = smf960({ended_track({0x00, 0xB0, 7, 1})});
  append(garbage_between, Bytes(10, 0));
  append(garbage_between, ended_track({0x00, 0xB0, 7, 2}));
  Bytes trailing = smf960({ended_track({0x00, 0xB0, 7, 1})});
  append(trailing, {'M', 'T', 'r'});
  Bytes trailing7 = smf960({ended_track({0x00, 0xB0, 7, 1})});
  append(trailing7, {'M', 'T', 'r', 'k', 0, 0, 0});
  Bytes cut_track = smf960({chunk("MTrk", {0x00, 0xB0, 7, 1, 0x00, 0xFF, 0x2F, 0x00}, 100)});
  Bytes no_end = smf960({track({0x00, 0xB0, 7, 1})});
  struct Case {
    const char* what;
    Bytes bytes;
    std::string error;
    std::vector<std::string> warnings;
    std::size_t tracks;
  };
  const Case cases[] = {
      {"format 3", format3, "unsupported MIDI file: SMF format greater than 2",
       {"format 3 is unknown: read as tracks that play together"}, 1},
      {"header longer than the file", long_header, "chunk length 200 at byte 4 exceeds the remaining data",
       {"the header gives a length the file does not have"}, 1},
      {"ten zero bytes between tracks", garbage_between, "chunk length 1919614976 at byte 38 exceeds the remaining data",
       {"10 bytes that are no chunk were skipped"}, 2},
      {"three bytes after the last chunk", trailing, "unexpected end of data at byte 30",
       {"3 bytes after the last chunk were ignored"}, 1},
      {"seven bytes after the last chunk", trailing7, "unexpected end of data at byte 34",
       {"7 bytes after the last chunk were ignored"}, 1},
      {"track longer than the file", cut_track, "chunk length 100 at byte 14 exceeds the remaining data",
       {"track 1 is shorter than its length says"}, 1},
      {"no End of Track", no_end, "read", {"track 1 has no End of Track: what came before is kept"}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(strict_error(c.bytes), c.error) << c.what;
    const auto read = lenient(c.bytes);
    EXPECT_EQ(read.warnings, c.warnings) << c.what;
    EXPECT_EQ(read.read.file.tracks.size(), c.tracks) << c.what;
    EXPECT_EQ(read.read.file.format, 1) << c.what;
  }
}

TEST(SmfRead, HeaderAloneIsAnEmptyFile) {
  const auto read = lenient(smf(0, 0x01, 0xE0));
  EXPECT_TRUE(read.warnings.empty());
  EXPECT_EQ(read.read, (SmfRead{SmfFile{{}, {}, {}, {}, {}, 0}, {}, 0, false}));
}

TEST(SmfRead, UnknownChunksAreSkippedByTheirLength) {
  const auto bytes = smf960({chunk("XFIH", {1, 2, 3}), ended_track({0x00, 0xB0, 7, 1})});
  EXPECT_EQ(strict(bytes).file.tracks.size(), 1u);
  EXPECT_TRUE(lenient(bytes).warnings.empty());
}

TEST(SmfRead, ConvertsTheDivisionToSessionTicks) {
  struct Case {
    const char* what;
    std::uint8_t hi, lo;
    std::uint8_t delta[2];  // a two-byte quantity
    std::int64_t tick;
  };
  const Case cases[] = {
      {"96 per quarter", 0x00, 96, {0x80, 96}, 960},
      {"480 per quarter", 0x01, 0xE0, {0x80, 1}, 2},
      {"7 per quarter, rounds down", 0x00, 7, {0x80, 1}, 137},
      {"7 per quarter, rounds up", 0x00, 7, {0x80, 4}, 549},
      {"25 fps by 40", 0xE7, 40, {0x87, 0x68}, 1920},  // 1000 source ticks = one second
      {"29.97 fps by 40", 0xE3, 40, {0x87, 0x68}, 1602},
      {"30 fps by 4", 0xE2, 4, {0x80, 120}, 1920},
  };
  for (const Case& c : cases) {
    const auto read = strict(smf(1, c.hi, c.lo, {ended_track({c.delta[0], c.delta[1], 0xB0, 7, 1})}));
    ASSERT_EQ(read.file.tracks.size(), 1u) << c.what;
    ASSERT_EQ(read.file.tracks[0].sequence.ctrls.size(), 1u) << c.what;
    EXPECT_EQ(read.file.tracks[0].sequence.ctrls[0].tick, c.tick) << c.what;
    EXPECT_EQ(read.end_tick, c.tick) << c.what;
  }
}

TEST(SmfRead, RoundingNeverAccumulatesOverManyDeltas) {
  // Seven deltas of 1 at 7 per quarter land on exactly one quarter note.
  Bytes events;
  for (int i = 0; i < 7; ++i) append(events, {0x01, 0xB0, 7, static_cast<std::uint8_t>(i)});
  const auto read = strict(smf(1, 0, 7, {ended_track(events)}));
  EXPECT_EQ(read.file.tracks[0].sequence.ctrls.back().tick, 960);
  EXPECT_EQ(read.file.tracks[0].sequence.ctrls[2].tick, 411);  // 3 × 960 ÷ 7 = 411.4
}

TEST(SmfRead, PairsNoteOnsWithNoteOffsFirstInFirstOut) {
  // Delta 100 is 0x64; 0x83 0x60 is 480; 0x87 0x40 is 960.
  const auto read = strict(smf960({ended_track({
      0x00, 0x90, 60, 100,        // 0: on
      0x64, 0x90, 60, 90,         // 100: on again
      0x64, 0x80, 60, 30,         // 200: off, velocity 30, ends the first
      0x64, 0x90, 60, 0,          // 300: on with velocity 0 ends the second
      0x00, 0x80, 61, 0,          // off without an on: nothing
      0x83, 0x60, 0x90, 62, 80,   // 780: on
      0x00, 0x80, 62, 10,         // 780: off at the same tick: length 1
      0x87, 0x40, 0x90, 64, 70,   // 1740: never released
      0x87, 0x40, 0xFF, 0x2F, 0x00,  // End of Track at 2700
  })}));
  ASSERT_EQ(read.file.tracks.size(), 1u);
  const std::vector<Note> expected = {note(60, 0, 200, 100, 30), note(60, 100, 200, 90, 64), note(62, 780, 1, 80, 10),
                                      note(64, 1740, 960, 70, 64)};
  EXPECT_EQ(read.file.tracks[0].sequence.notes, expected);
  EXPECT_EQ(read.end_tick, 2700);
}

TEST(SmfRead, ReadsChannelMessagesWithRunningStatus) {
  const auto read = strict(smf960({ended_track({
      0x00, 0x93, 60, 100, 0x00, 64, 90,  // running status: a second note-on on channel 3
      0x0A, 0x83, 60, 0, 0x00, 64, 0,
      0x00, 0xB1, 7, 99, 0x00, 10, 64,  // two controllers
      0x00, 0xE2, 0x00, 0x40,           // pitch bend centre
      0x00, 0xE2, 0x7F, 0x7F,           // pitch bend top
      0x00, 0xD4, 33, 0x00, 0xC5, 12, 0x00, 0xA6, 60, 5,
  })}));
  const Sequence& s = read.file.tracks[0].sequence;
  EXPECT_EQ(s.notes, (std::vector<Note>{note(60, 0, 10, 100, 0, 3), note(64, 0, 10, 90, 0, 3)}));
  using K = CtrlKind::Kind;
  const std::vector<CtrlEvent> ctrls = {
      {10, 1, {K::Cc, 7}, 99},        {10, 1, {K::Cc, 10}, 64},      {10, 2, {K::PitchBend, 0}, 0},
      {10, 2, {K::PitchBend, 0}, 8191}, {10, 4, {K::ChannelPressure, 0}, 33}, {10, 5, {K::Program, 0}, 12},
      {10, 6, {K::PolyPressure, 60}, 5},
  };
  EXPECT_EQ(s.ctrls, ctrls);
}

TEST(SmfRead, FaultsInsideATrackFailStrictAndKeepWhatCameBeforeLeniently) {
  struct Case {
    const char* what;
    Bytes events;
    std::string error;
    std::string warning;
  };
  const std::string kept = ": what came before is kept";
  const Case cases[] = {
      {"running status after a meta event", {0x00, 0x90, 60, 100, 0x00, 0xFF, 0x01, 0x00, 0x00, 60, 0},
       "invalid MIDI data at byte 31: data byte without running status", "track 1 holds a byte that is no event"},
      {"running status after a SysEx packet", {0x00, 0x90, 60, 100, 0x00, 0xF0, 0x01, 0xF7, 0x00, 60, 0},
       "invalid MIDI data at byte 31: data byte without running status", "track 1 holds a byte that is no event"},
      {"timing clock", {0x00, 0x90, 60, 100, 0x00, 0xF8},
       "invalid MIDI data at byte 27: system real-time/common status in a track", "track 1 holds a byte that is no event"},
      {"status byte as data", {0x00, 0x90, 60, 100, 0x00, 0x90, 0x80, 1},
       "invalid MIDI data at byte 27: status byte where a data byte was expected", "track 1 holds a byte that is no event"},
      {"delta of five bytes", {0x00, 0x90, 60, 100, 0x81, 0x81, 0x81, 0x81, 0x01},
       "variable-length quantity longer than 4 bytes at byte 26", "track 1 ends in the middle of an event"},
      {"cut inside a delta", {0x00, 0x90, 60, 100, 0x81}, "unexpected end of data at byte 27",
       "track 1 ends in the middle of an event"},
      {"cut after a delta", {0x00, 0x90, 60, 100, 0x00}, "unexpected end of data at byte 27",
       "track 1 ends in the middle of an event"},
      {"cut inside a message", {0x00, 0x90, 60, 100, 0x00, 0xB0, 7}, "unexpected end of data at byte 29",
       "track 1 ends in the middle of an event"},
      {"SysEx longer than the chunk", {0x00, 0x90, 60, 100, 0x00, 0xF0, 0x05, 1, 2}, "unexpected end of data at byte 29",
       "track 1 ends in the middle of an event"},
      {"meta without its type", {0x00, 0x90, 60, 100, 0x00, 0xFF}, "unexpected end of data at byte 28",
       "track 1 ends in the middle of an event"},
      {"meta longer than the chunk", {0x00, 0x90, 60, 100, 0x00, 0xFF, 0x01, 0x09, 'a'},
       "unexpected end of data at byte 30", "track 1 ends in the middle of an event"},
  };
  for (const Case& c : cases) {
    const Bytes bytes = smf960({track(c.events)});
    EXPECT_EQ(strict_error(bytes), c.error) << c.what;
    const auto read = lenient(bytes);
    EXPECT_EQ(read.warnings, std::vector<std::string>{c.warning + kept}) << c.what;
    ASSERT_EQ(read.read.file.tracks.size(), 1u) << c.what;
    // The note-on before the fault is kept and ends where the track stopped.
    ASSERT_EQ(read.read.file.tracks[0].sequence.notes.size(), 1u) << c.what;
    EXPECT_FALSE(read.read.truncated) << c.what;
  }
}

TEST(SmfRead, KeepsValidConductorEventsAndSkipsTheOthers) {
  const auto read = strict(smf960({ended_track({
      0x00, 0xFF, 0x03, 0x02, 'P', 'n',              // name
      0x00, 0xFF, 0x03, 0x02, 'X', 'X',              // a later name is ignored
      0x00, 0xFF, 0x04, 0x03, 'S', 't', 'r',         // instrument
      0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,      // 120 bpm
      0x00, 0xFF, 0x51, 0x04, 0x07, 0xA1, 0x20, 0,   // four bytes: ignored
      0x00, 0xFF, 0x51, 0x03, 0, 0, 0,              // zero: ignored
      0x00, 0xFF, 0x58, 0x04, 6, 3, 24, 8,           // 6/8
      0x00, 0xFF, 0x58, 0x04, 0, 2, 24, 8,           // numerator 0: ignored
      0x00, 0xFF, 0x58, 0x02, 3, 8,                  // exponent 8: ignored
      0x00, 0xFF, 0x59, 0x02, 0xFD, 1,               // three flats, minor
      0x00, 0xFF, 0x59, 0x02, 8, 0,                  // eight sharps: ignored
      0x0A, 0xFF, 0x06, 0x03, 'A', 0xFF, 'B',        // marker with an invalid byte
      0x00, 0xFF, 0x05, 0x02, 'l', 'a',              // lyric
      0x00, 0xB0, 7, 100,
  })}));
  ASSERT_EQ(read.file.tracks.size(), 1u);
  EXPECT_EQ(read.file.tracks[0].name, "Pn");
  EXPECT_EQ(read.instruments, std::vector<std::string>{"Str"});
  EXPECT_EQ(read.file.tempos, (std::vector<SmfTempo>{{0, 120.0}}));
  EXPECT_EQ(read.file.meters, (std::vector<SmfMeter>{{0, 6, 8}}));
  EXPECT_EQ(read.file.keys, (std::vector<SmfKey>{{0, -3, true}}));
  EXPECT_EQ(read.file.markers, (std::vector<SmfMarker>{{10, "A\xEF\xBF\xBD" "B"}}));
}

TEST(SmfRead, WarnsOfLyricsAndOfFormatTwo) {
  const auto read = lenient(smf(2, 0x03, 0xC0, {ended_track({0x00, 0xFF, 0x05, 0x01, 'a', 0x00, 0xFF, 0x05, 0x00}),
                                                ended_track({0x00, 0xB0, 1, 1})}));
  EXPECT_EQ(read.warnings, (std::vector<std::string>{"2 lyrics were left out",
                                                     "format 2: each track is a song of its own; they are read side by side"}));
  EXPECT_EQ(read.read.file.tracks.size(), 2u);  // no first-track rule for format 2
  EXPECT_EQ(read.read.file.format, 2);
}

TEST(SmfRead, DropsAFirstTrackThatOnlyConducts) {
  const Bytes conductor = ended_track({0x00, 0xFF, 0x03, 0x01, 'C', 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
  const Bytes tempo_only = ended_track({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
  const Bytes named_tempo = ended_track({0x00, 0xFF, 0x03, 0x01, 'N', 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
  const Bytes notes = ended_track({0x00, 0x90, 60, 1, 0x10, 0x80, 60, 0});
  const Bytes empty_named = ended_track({0x00, 0xFF, 0x03, 0x01, 'E'});
  struct Case {
    const char* what;
    Bytes bytes;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"conductor then notes", smf960({conductor, notes}), {""}},
      {"unnamed tempo track alone", smf960({tempo_only}), {}},
      {"named tempo track alone", smf960({named_tempo}), {"N"}},
      {"named empty track alone, no conductor events", smf960({empty_named}), {"E"}},
      {"format 0 keeps its only track", smf(0, 0x03, 0xC0, {tempo_only}), {""}},
  };
  for (const Case& c : cases) {
    const auto read = strict(c.bytes);
    std::vector<std::string> names;
    for (const auto& t : read.file.tracks) names.push_back(t.name);
    EXPECT_EQ(names, c.names) << c.what;
    EXPECT_EQ(read.instruments.size(), c.names.size()) << c.what;
    EXPECT_EQ(read.file.tempos.size(), c.what == std::string("named empty track alone, no conductor events") ? 0u : 1u)
        << c.what;
  }
}

TEST(SmfRead, LenientReadResumesAfterAnEarlyEndOfTrack) {
  // The first track declares 20 bytes but ends after 8; what follows its End of Track is the next track.
  Bytes bytes = smf960({});
  append(bytes, chunk("MTrk", {0x00, 0xB0, 7, 1, 0x00, 0xFF, 0x2F, 0x00}, 20));
  append(bytes, ended_track({0x00, 0xB0, 7, 2}));
  const auto read = lenient(bytes);
  EXPECT_EQ(read.warnings, std::vector<std::string>{"track 1 ends before its length says"});
  ASSERT_EQ(read.read.file.tracks.size(), 2u);
  EXPECT_EQ(read.read.file.tracks[1].sequence.ctrls[0].value, 2);
  EXPECT_EQ(strict_error(bytes), "unexpected end of data at byte 46");
}

TEST(SmfRead, KeepsAtMostThirtyTwoWarnings) {
  Bytes bytes = smf960({});
  for (int i = 0; i < 40; ++i) append(bytes, track({0x00, 0xF8}));
  const auto read = lenient(bytes);
  EXPECT_EQ(read.warnings.size(), kSmfMaxWarnings);
  EXPECT_EQ(read.warnings.back(), "track 32 holds a byte that is no event: what came before is kept");
  EXPECT_EQ(read.read.file.tracks.size(), 39u);  // the first, empty, is dropped by the first-track rule
}

TEST(SmfRead, StopsAtTheEventLimit) {
  // 5,000,000 note-offs with no note-on: each an event, none kept, so memory stays small; the
  // End of Track is one event too many.
  Bytes events = {0x00, 0x80, 60, 0};
  events.reserve(3 * kSmfMaxEvents + 8);
  for (std::uint64_t i = 1; i < kSmfMaxEvents; ++i) append(events, {0x00, 60, 0});
  append(events, {0x00, 0x90, 61, 1});  // never reached
  const Bytes bytes = smf960({ended_track({0x00, 0xB0, 1, 1}), ended_track(events), ended_track({0x00, 0xB0, 7, 1})});
  // The first track holds two events, so the limit strikes inside the second.
  EXPECT_EQ(strict_error(bytes), "too many events (limit 5000000)");
  const auto read = lenient(bytes);
  EXPECT_EQ(read.warnings,
            (std::vector<std::string>{"track 2 holds more events than are read: the rest was left out: what came before is kept",
                                      "track 3 holds more events than are read: the rest was left out: what came before is kept"}));
  EXPECT_TRUE(read.read.truncated);
  ASSERT_EQ(read.read.file.tracks.size(), 3u);
  EXPECT_TRUE(read.read.file.tracks[2].sequence.ctrls.empty());

  // Exactly at the limit: the note-offs and the End of Track make 5,000,000 events.
  Bytes full = {0x00, 0x80, 60, 0};
  full.reserve(3 * kSmfMaxEvents + 8);
  for (std::uint64_t i = 2; i < kSmfMaxEvents; ++i) append(full, {0x00, 60, 0});
  EXPECT_EQ(strict_error(smf960({ended_track(full)})), "read");
}

TEST(SmfRead, StopsAtTheSysExLimits) {
  Bytes big = {0x00, 0xF0, 0x88, 0x80, 0x80, 0x01};  // 16,777,217 bytes
  big.resize(big.size() + kSmfMaxSysExBytes + 1, 0x01);
  const Bytes payload = smf960({ended_track({0x00, 0xF0, 0x01, 0xF7}), ended_track(big)});
  EXPECT_EQ(strict_error(payload), "SysEx payload exceeds the file limit of 16777216 bytes");
  const auto payload_read = lenient(payload);
  EXPECT_EQ(payload_read.warnings,
            std::vector<std::string>{"track 2 exceeds the retained SysEx payload limit: what came before is kept"});
  EXPECT_TRUE(payload_read.read.truncated);

  Bytes many;
  for (std::uint64_t i = 0; i <= kSmfMaxSysExPackets; ++i) append(many, {0x00, 0xF7, 0x00});
  const Bytes packets = smf960({ended_track(many)});
  EXPECT_EQ(strict_error(packets), "MIDI file has more than 262144 SysEx packets");
  const auto packets_read = lenient(packets);
  EXPECT_EQ(packets_read.warnings,
            std::vector<std::string>{"track 1 exceeds the retained SysEx packet count limit: what came before is kept"});
  EXPECT_EQ(packets_read.read.file.tracks[0].sequence.sysex.size(), kSmfMaxSysExPackets);
  EXPECT_TRUE(packets_read.read.truncated);

  // Exactly at both limits: 262,143 packets, the first with one byte, and one of 16,777,215.
  many.resize(many.size() - 6);
  many[2] = 0x01;
  many.insert(many.begin() + 3, 0x01);
  Bytes most = {0x00, 0xF0, 0x87, 0xFF, 0xFF, 0x7F};  // 16,777,215 bytes
  most.resize(most.size() + kSmfMaxSysExBytes - 1, 0x01);
  const auto at_limits = read_smf(smf960({ended_track(many), ended_track(most)}));
  ASSERT_TRUE(at_limits.has_value()) << smf_error_message(at_limits.error());
  EXPECT_EQ(at_limits->file.tracks[0].sequence.sysex.size() + at_limits->file.tracks[1].sequence.sysex.size(),
            kSmfMaxSysExPackets);
}

TEST(SmfRead, StopsAtTheTrackLimit) {
  Bytes bytes = smf960({});
  for (std::uint64_t i = 0; i < kSmfMaxTracks; ++i) append(bytes, ended_track({0x00, 0xB0, 7, 1}));
  EXPECT_EQ(strict(bytes).file.tracks.size(), kSmfMaxTracks);
  append(bytes, ended_track({0x00, 0xB0, 7, 1}));
  EXPECT_EQ(strict_error(bytes), "too many tracks (limit 4096)");
  const auto read = lenient(bytes);
  EXPECT_EQ(read.warnings, std::vector<std::string>{"more than 4096 tracks: the rest was left out"});
  EXPECT_EQ(read.read.file.tracks.size(), kSmfMaxTracks);
  EXPECT_TRUE(read.read.truncated);
}

TEST(SmfRead, LargeDeltasSaturateInsteadOfWrapping) {
  // Four-byte deltas of 0x0FFFFFFF at 1 tick per quarter: each is 960 × 268,435,455 ticks.
  Bytes events;
  for (int i = 0; i < 3; ++i) append(events, {0xFF, 0xFF, 0xFF, 0x7F, 0xB0, 7, 1});
  const auto read = strict(smf(1, 0, 1, {ended_track(events)}));
  EXPECT_EQ(read.file.tracks[0].sequence.ctrls[2].tick, 3 * 960 * std::int64_t{0x0FFFFFFF});
}

}  // namespace
}  // namespace tessaphon::midi
