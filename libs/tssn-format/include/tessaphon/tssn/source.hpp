#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tessaphon::tssn {

class JsonReader;
class JsonWriter;

enum class SourceFormat : std::uint8_t { Wav, Aiff, Flac, Mp3, Ogg, Aac, Alac, Caf, Other };
std::string_view to_text(SourceFormat format);

// An audio source of the session; clips and the room tone name it by id.
struct Source {
  std::uint64_t id = 0;
  std::string name;
  std::string path;
  std::uint16_t channels = 0;
  std::uint64_t frames = 0;
  std::uint32_t sample_rate = 0;
  SourceFormat format = SourceFormat::Wav;
  std::uint64_t time_reference = 0;
  bool unsaved = false;
  friend bool operator==(const Source&, const Source&) = default;
};

struct VideoSource {
  std::uint64_t id = 0;
  std::string name;
  std::string path;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double frame_rate = 0.0;
  double duration = 0.0;
  std::string codec;
  friend bool operator==(const VideoSource&, const VideoSource&) = default;
};

void write_json(JsonWriter& out, SourceFormat format);
bool read_json(JsonReader& in, SourceFormat& format);
void write_json(JsonWriter& out, const Source& source);
bool read_json(JsonReader& in, Source& source);
void write_json(JsonWriter& out, const VideoSource& video);
bool read_json(JsonReader& in, VideoSource& video);

}  // namespace tessaphon::tssn
