#include "tessaphon/engine/io/session_text_export.hpp"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/inspect/display_names.hpp"
#include "tessaphon/time/counter.hpp"

namespace tessaphon::engine {
namespace {

const tssn::Playlist* shown_playlist(const tssn::Track& track) {
  return track.active_playlist < track.playlists.size() ? &track.playlists[track.active_playlist]
                                                         : nullptr;
}

class Report {
 public:
  explicit Report(const tssn::Session& session) : session_(session) {}

  void line(std::initializer_list<std::string_view> fields) {
    bool first = true;
    for (const std::string_view field : fields) {
      if (!first) text_ += '\t';
      text_ += field;
      first = false;
    }
    text_ += '\n';
  }

  std::string counter(std::int64_t position) const {
    return time::format_time(position, time::TimeFormat::MinSecs, session_.sample_rate,
                             session_.tempo, session_.frame_rate, session_.timecode_start, 0);
  }

  std::string take() { return std::move(text_); }

 private:
  const tssn::Session& session_;
  std::string text_;
};

}  // namespace

std::string export_session_text(const tssn::Session& session) {
  std::uint64_t audio_tracks = 0;
  std::uint64_t audio_clips = 0;
  for (const tssn::Track& track : session.tracks) {
    if (track.kind != tssn::TrackKind::Audio) continue;
    ++audio_tracks;
    if (const auto* playlist = shown_playlist(track)) audio_clips += playlist->clips.size();
  }

  Report out(session);
  out.line({"SESSION NAME:", session.name});
  out.line({"SAMPLE RATE:", std::to_string(session.sample_rate)});
  out.line({"BIT DEPTH:", bit_depth_name(session.bit_depth)});
  out.line({"TIMECODE FORMAT:", timecode_rate_name(session.frame_rate)});
  out.line({"# OF AUDIO TRACKS:", std::to_string(audio_tracks)});
  out.line({"# OF AUDIO CLIPS:", std::to_string(audio_clips)});
  out.line({"# OF AUDIO FILES:", std::to_string(session.sources.size())});
  out.line({});

  out.line({"F I L E S  I N  S E S S I O N"});
  out.line({"Filename", "Location"});
  for (const tssn::Source& source : session.sources) out.line({source.name, source.path});

  out.line({});
  out.line({"T R A C K  L I S T I N G"});
  for (const tssn::Track& track : session.tracks) {
    std::string state;
    if (track.inactive) state += "Inactive ";
    if (track.mixer.mute) state += "Muted ";
    if (track.mixer.solo) state += "Solo";
    out.line({"TRACK NAME:", track.name});
    out.line({"COMMENTS:", track.comments});
    out.line({"STATE:", state});
    out.line({"CHANNEL", "EVENT", "CLIP NAME", "START TIME", "END TIME", "DURATION", "STATE"});
    if (const auto* playlist = shown_playlist(track)) {
      std::uint64_t event = 0;
      for (const tssn::Clip& clip : playlist->clips) {
        out.line({"1", std::to_string(++event), clip.name, out.counter(clip.start),
                  out.counter(base::saturating_add(clip.start, clip.length)),
                  out.counter(clip.length), clip.muted ? "Muted" : "Unmuted"});
      }
    }
    out.line({});
  }

  out.line({"M A R K E R S  L I S T I N G"});
  out.line({"#", "LOCATION", "NAME"});
  for (const tssn::MemoryLocation& marker : session.markers) {
    out.line({std::to_string(marker.number), out.counter(marker.start), marker.name});
  }
  return out.take();
}

}  // namespace tessaphon::engine
