#include "tessaphon/engine/demo/demo_session.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "demo_audio.hpp"
#include "tessaphon/engine/cmd/zodivovori/plugin_lookup.hpp"
#include "tessaphon/engine/demo/demo_tracks.hpp"
#include "tessaphon/engine/edit/timeline_edit.hpp"
#include "tessaphon/tssn/automation_lane.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::uint32_t kDemoRate = 48000;
constexpr tssn::ChannelFormat kDemoMono{tssn::ChannelVariant::Mono, 0};
constexpr tssn::ChannelFormat kDemoStereo{tssn::ChannelVariant::Stereo, 0};

// The session cannot run out of identifiers while it is being built from nothing, so a refusal
// here is a broken build, not an input to report.
template <class T>
T demo_value(std::expected<T, std::string> value) {
  if (!value) std::abort();
  return *value;
}

std::int64_t demo_bar_position(const tssn::Session& session, std::int64_t bar) {
  return time::bars_beats_to_samples(session.tempo, {bar, 1, 0}, session.sample_rate);
}

tssn::Track& demo_track(tssn::Session& session, std::uint64_t id) { return *tssn::find_track(session.tracks, id); }

void set_demo_insert(tssn::Track& track, std::size_t slot, std::string_view plugin) {
  if (track.mixer.inserts.size() < tssn::kMixerSlots) track.mixer.inserts.resize(tssn::kMixerSlots);
  track.mixer.inserts[slot] = builtin_insert_with_defaults(plugin);
}

void set_demo_send(tssn::Track& track, std::uint64_t bus, float level_db) {
  if (track.mixer.sends.size() < tssn::kMixerSlots) track.mixer.sends.resize(tssn::kMixerSlots);
  tssn::SendSlot send;
  send.target = tssn::OutputTarget::to_bus(bus);
  send.level_db = level_db;
  send.pan = 0.0f;
  send.mute = false;
  send.pre_fader = false;
  send.follow_main_pan = true;
  track.mixer.sends[0] = std::move(send);
}

void set_demo_level(tssn::Track& track, float volume_db, float pan) {
  track.mixer.volume_db = volume_db;
  if (track.mixer.pan.size() == 1) track.mixer.pan[0] = pan;
}

midi::Note demo_note(std::int64_t tick, std::int64_t length, std::uint8_t pitch, std::uint8_t velocity) {
  midi::Note note;
  note.pitch = pitch;
  note.velocity = velocity;
  note.release_velocity = 64;
  note.channel = 0;
  note.start = tick;
  note.length = length;
  return note;
}

midi::Sequence demo_keys_part() {
  midi::Sequence part;
  for (std::int64_t b = 0; b < 20; ++b)
    for (const std::int64_t at : {0, 1440, 2880})
      for (int v = 1; v < 4; ++v) part.notes.push_back(demo_note(3840 * b + at, 920, kDemoChords[b % 4][v], 92));
  midi::sequence_sort_events(part);
  return part;
}

midi::Sequence demo_lead_part() {
  struct Line {
    std::int64_t tick;
    std::int64_t length;
    std::uint8_t pitch;
  };
  constexpr Line kPhrase[] = {{0, 1410, 76},    {1440, 450, 74},  {1920, 930, 72},  {2880, 930, 74},
                              {3840, 1890, 76}, {5760, 930, 79},  {6720, 930, 77},  {7680, 2850, 76},
                              {10560, 930, 72}, {11520, 3810, 74}};
  midi::Sequence part;
  for (const std::int64_t repeat : {0, 15360})
    for (const auto& line : kPhrase) part.notes.push_back(demo_note(repeat + line.tick, line.length, line.pitch, 100));
  midi::sequence_sort_events(part);
  return part;
}

// One MIDI clip on `track` from bar `first` for `bars` bars.
void place_demo_part(tssn::Session& session, std::uint64_t track, std::uint64_t clip_id, std::int64_t first,
                     std::int64_t bars, midi::Sequence part) {
  const std::int64_t start = demo_bar_position(session, first);
  const std::int64_t end = demo_bar_position(session, first + bars);
  tssn::Clip clip;
  clip.id = clip_id;
  clip.name = demo_track(session, track).name;
  clip.start = start;
  clip.length = std::max<std::int64_t>(end - start, 1);
  clip.content.kind = tssn::ClipContent::Kind::Midi;
  clip.content.sequence = std::move(part);
  place_clip_on_track(session, track, std::move(clip));
}

}  // namespace

tssn::Session build_demo_session() {
  tssn::Session session = tssn::new_session();
  session.name = "Midnight Groove";
  session.format_version = 1;
  session.sample_rate = kDemoRate;
  session.timecode_start = 0;
  (void)time::set_tempo_at(session.tempo, 0, 104.0);
  time::rebuild_tempo_times(session.tempo);
  session.outputs = {tssn::OutputPath{"Out 1-2", 0, kDemoStereo}};
  session.next_id = 1;

  DemoDrums drums = render_demo_drums();
  std::vector<float> bass = render_demo_bass();
  std::vector<std::vector<float>> pad = render_demo_pad();

  const std::uint64_t verb_bus = demo_value(tssn::ensure_bus(session, "Verb", kDemoStereo));

  DemoContext context;
  context.sample_rate = kDemoRate;
  context.tempo = session.tempo;
  context.end = kDemoLength;
  context.second = kDemoRate;
  const std::uint64_t kick = demo_value(add_demo_audio_track(context, session, "Kick", {std::move(drums.kick)}, 4, 7));
  const std::uint64_t snare =
      demo_value(add_demo_audio_track(context, session, "Snare", {std::move(drums.snare)}, 4, 6));
  const std::uint64_t hats = demo_value(add_demo_audio_track(context, session, "Hats", {std::move(drums.hats)}, 0, 5));
  const std::uint64_t bass_track = demo_value(add_demo_audio_track(context, session, "Bass", {std::move(bass)}, 4, 10));
  const std::uint64_t pad_track = demo_value(add_demo_audio_track(context, session, "Pad", std::move(pad), 0, 1));

  const std::pair<std::uint64_t, std::int64_t> splits[] = {{snare, 13}, {kick, 13}, {snare, 21},
                                                           {kick, 21},  {bass_track, 9}, {bass_track, 17}};
  for (const auto& [track, bar] : splits) separate_at(session, track, demo_bar_position(session, bar));

  const std::uint64_t keys =
      demo_value(tssn::add_track(session, tssn::TrackKind::Instrument, kDemoStereo, std::string("Keys")));
  const std::uint64_t lead =
      demo_value(tssn::add_track(session, tssn::TrackKind::Instrument, kDemoStereo, std::string("Lead")));
  place_demo_part(session, keys, demo_value(tssn::allocate_id(session)), 5, 20, demo_keys_part());
  place_demo_part(session, lead, demo_value(tssn::allocate_id(session)), 13, 8, demo_lead_part());
  for (const auto& [track, colour, volume] :
       {std::tuple{keys, tssn::kTrackPalette[2], -9.0f}, std::tuple{lead, tssn::kTrackPalette[9], -12.0f}}) {
    tssn::Track& part = demo_track(session, track);
    part.instrument = builtin_insert_with_defaults("subtractive_synth");
    part.color = colour;
    part.mixer.volume_db = volume;
  }

  const std::uint64_t verb = demo_value(tssn::add_track(session, tssn::TrackKind::Aux, kDemoStereo, std::string("Verb")));
  {
    tssn::Track& ret = demo_track(session, verb);
    ret.mixer.input = tssn::OutputTarget::to_bus(verb_bus);
    set_demo_insert(ret, 0, "plate_reverb");
    ret.mixer.volume_db = -4.0f;
    ret.color = tssn::kTrackPalette[12];
  }

  for (const auto& [track, level] : {std::pair{snare, -10.0f}, {pad_track, -8.0f}, {keys, -12.0f}, {lead, -6.0f}})
    set_demo_send(demo_track(session, track), verb_bus, level);
  set_demo_level(demo_track(session, kick), -3.0f, 0.0f);
  set_demo_level(demo_track(session, snare), -4.0f, 0.0f);
  set_demo_level(demo_track(session, hats), -10.0f, 0.35f);
  set_demo_level(demo_track(session, bass_track), -5.0f, 0.0f);
  set_demo_level(demo_track(session, pad_track), -8.0f, 0.0f);

  set_demo_insert(demo_track(session, kick), 0, "eq_7band");
  set_demo_insert(demo_track(session, kick), 1, "compressor");
  set_demo_insert(demo_track(session, bass_track), 0, "compressor");
  set_demo_insert(demo_track(session, bass_track), 1, "saturator");
  set_demo_insert(demo_track(session, pad_track), 0, "chorus");
  {
    tssn::AutomationLane& ride = tssn::lane_get_or_insert(demo_track(session, pad_track), tssn::AutoParam{});
    constexpr std::pair<std::int64_t, float> kRide[] = {
        {0, -30.0f}, {4 * kDemoBar, -8.0f}, {20 * kDemoBar, -8.0f}, {24 * kDemoBar, -24.0f}};
    for (const auto& [at, value] : kRide) tssn::lane_write_point(ride, at, value);
  }

  const std::uint64_t master =
      demo_value(tssn::add_track(session, tssn::TrackKind::Master, kDemoStereo, std::string("Master")));
  // The kind's own word is kept from new tracks' names; the demo's main track carries it.
  demo_track(session, master).name = "Master";
  set_demo_insert(demo_track(session, master), 0, "maximizer");

  for (const auto& [name, bar] : {std::pair{"Intro", 1}, {"Verse", 5}, {"Chorus", 13}, {"Outro", 21}}) {
    const std::int64_t at = demo_bar_position(session, bar);
    (void)demo_value(tssn::add_memory_location(session, name, tssn::LocationKind::Marker, at, at));
  }
  session.edit.selected_tracks = {kick};
  session.edit.selection = {4 * kDemoBar, 4 * kDemoBar};
  session.edit.zoom.samples_per_px = std::max(static_cast<double>(kDemoLength) / 1400.0, 1.0);
  session.edit.main_counter = time::TimeFormat::BarsBeats;
  return session;
}

}  // namespace tessaphon::engine
