#pragma once
#include <cstdint>
#include <string>

#include "tessaphon/tssn/session.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::tssn::fixture {

// A session that holds every kind of record, already in the ranges and orders a read gives, so
// it reads back unchanged.
inline Session rich_session() {
  Session s = new_session();
  s.name = "Rich \xC3\xA9 \"take\"";
  s.sample_rate = 44100;
  s.bit_depth = BitDepth::Float32;
  s.frame_rate = time::FrameRate::Fps29_97Drop;
  s.timecode_start = -172800;
  s.tempo.tempos.edit([](std::vector<time::TempoEvent>& t) { t.push_back({3840, 90.5}); });
  s.tempo.meters.edit([](std::vector<time::MeterEvent>& m) { m.push_back({7680, 7, 8}); });
  s.key_signatures = {{0, "C major"}, {96000, "A minor"}};

  const std::uint64_t audio =
      add_track(s, TrackKind::Audio, {ChannelVariant::Stereo}, "Lead").value();
  const std::uint64_t midi = add_track(s, TrackKind::Midi, {ChannelVariant::Mono}).value();
  (void)add_track(s, TrackKind::Master, {ChannelVariant::Stereo}).value();
  const std::uint64_t source = allocate_id(s).value();
  const std::uint64_t rule = allocate_id(s).value();
  s.sources.push_back(
      Source{source, "kick", "/media/kick.wav", 2, 96000, 44100, SourceFormat::Wav, 17, false});

  Track& a = s.tracks[0];
  Clip c1;
  c1.id = allocate_id(s).value();
  c1.name = "kick.1";
  c1.start = 0;
  c1.length = 48000;
  c1.content = {ClipContent::Kind::Audio, source, 100, {}};
  c1.gain_env = {{0, -6.0f}, {24000, 0.5f}};
  c1.fade_in = {480, FadeShape::SCurve, 0.25f};
  c1.auto_name = rule;
  Clip c2 = c1;
  c2.id = allocate_id(s).value();
  c2.start = 48000;
  c2.auto_name.reset();
  c2.color = Rgb{1, 2, 3};
  a.playlists[0].clips = {c1, c2};
  a.playlists.push_back(Playlist{"Lead.1", {}});
  a.mixer.volume_db = -3.5f;
  a.mixer.inserts[0] =
      Insert{"builtin.eq", {{"gain", 1.5f}}, false, true, "Warm", std::nullopt, std::nullopt};
  a.mixer.sends[1] =
      SendSlot{OutputTarget::to_bus(1), -6.0f, 0.5f, false, true, false, std::nullopt};
  a.automation = {{{AutoParam::Kind::Volume, 0, {}}, {{0, -10.0f}, {100, 0.0f}}, true},
                  {{AutoParam::Kind::Plugin, 0, "gain"}, {{5, 1e30f}}, false}};

  Track& m = s.tracks[1];
  Clip notes;
  notes.id = allocate_id(s).value();
  notes.name = "notes";
  notes.start = 960;
  notes.length = 96000;
  notes.content.kind = ClipContent::Kind::Midi;
  notes.content.sequence.notes = {{60, 100, 64, 0, 0, 960}};
  notes.content.sequence.ctrls = {{0, 1, {midi::CtrlKind::Kind::Cc, 7}, 100}};
  m.playlists[0].clips = {notes};
  s.midi_originals[notes.id].notes = {{62, 90, 0, 0, 0, 480}};

  const std::uint64_t video = allocate_id(s).value();
  s.videos.push_back(VideoSource{video, "movie", "m.mov", 1920, 1080, 23.976, 3600.5, "prores"});
  (void)ensure_bus(s, "FX", {ChannelVariant::Stereo}).value();
  (void)add_memory_location(s, "Verse", LocationKind::Selection, 1000, 2000).value();
  (void)add_memory_location(s, "Intro", LocationKind::None, 0, 0).value();
  s.outputs.push_back(OutputPath{"Out 3-4", 2, {ChannelVariant::Stereo}});
  s.groups.push_back(Group{allocate_id(s).value(),
                           "Drums",
                           U'\u00e9',
                           {audio, midi},
                           true,
                           false,
                           true,
                           {9, 8, 7},
                           {"solo"}});
  s.auto_names[rule] = AutoName{"Vox", 3, 2, "_alt", 77};

  EditState& e = s.edit;
  e.tool = Tool::Pencil;
  e.edit_mode = EditMode::GridRelative;
  e.selection = {100, 200};
  e.selected_tracks = {midi, audio};
  e.selected_clips = {c2.id};
  e.grid = time::GridTimecode{time::TimecodeStep::Frame};
  e.nudge = time::GridSamples{480};
  e.sub_counter.reset();
  e.zoom.samples_per_px = 0.5;
  zoom_toggle_on(e, {{audio, TrackHeight{TrackHeight::Kind::Custom, 120}}});
  e.flags.insert("edit.snap_to_grid");
  e.values = {{"feet_frames.start", 8.0}, {"clip_fx.3.gain", -1.5}};
  s.comments = "tab\there \x01 caf\xC3\xA9";
  s.room_tone = RoomTone{source, 100, 4800, -12.5f};
  return s;
}

}  // namespace tessaphon::tssn::fixture
