#include "tessaphon/engine/io/audio_import.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "scratch_folder.hpp"
#include "session_builder.hpp"
#include "wav_fixture.hpp"
#include "tessaphon/engine/io/audio_sources.hpp"
#include "tessaphon/engine/core/file_access.hpp"

namespace tessaphon::engine {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;
using testing::wav_bytes;
using testing::write_text;

std::shared_ptr<const tssn::SourceAudio> silence(std::size_t channels, std::size_t frames) {
  audio::DecodedAudio decoded;
  decoded.buffer.planes.assign(channels, std::vector<float>(frames));
  decoded.buffer.sample_rate = 48000;
  return tssn::build_source_audio(std::move(decoded));
}

TEST(AudioImport, WavOntoANewTrackAtTheSessionRate) {
  ScratchFolder dir;
  const fs::path file = dir / "Guitar DI.wav";
  write_text(file, wav_bytes(2, 44100, 4410));
  Engine engine = engine_new(tssn::new_session());

  auto report = import_audio_file(engine, file, std::nullopt, 96000);
  ASSERT_TRUE(report) << to_text(report.error());
  const tssn::Session& session = engine.session();
  ASSERT_EQ(session.tracks.size(), 1u);
  const tssn::Track& track = session.tracks[0];
  const tssn::Source& source = session.sources.at(0);
  EXPECT_EQ(*report, Json::parse(R"({"track": )" + std::to_string(track.id) + R"(, "clip": )" +
                                 std::to_string(track.playlists[0].clips.at(0).id) + R"(, "source": )" +
                                 std::to_string(source.id) + R"(, "frames": 4800, "channels": 2})"));
  EXPECT_EQ(track.name, "Guitar DI");
  EXPECT_EQ(track.format, (tssn::ChannelFormat{tssn::ChannelVariant::Stereo, 0}));
  EXPECT_EQ(track.mixer.input, tssn::OutputTarget::to_hardware("In 1-2"));
  const tssn::Clip& clip = track.playlists[0].clips[0];
  EXPECT_EQ(clip.start, 96000);
  EXPECT_EQ(clip.length, 4800);
  EXPECT_EQ(clip.content.source, source.id);
  EXPECT_EQ(source.path, file.string());
  EXPECT_EQ(source.sample_rate, 48000u);
  EXPECT_EQ(source.format, tssn::SourceFormat::Wav);
  EXPECT_TRUE(source.unsaved);
  EXPECT_NE(tssn::find_source_audio(session.source_audio, source.id), nullptr);
}

TEST(AudioImport, SourceFormatComesFromTheReader) {
  // Files made by sox, flac, lame and ffmpeg; a codec inside an MP4 or CAF file decides over
  // the container.
  const fs::path data = "../libs/audio/tests/data";
  const std::pair<const char*, tssn::SourceFormat> cases[] = {
      {"tone.wav", tssn::SourceFormat::Wav},   {"tone.aiff", tssn::SourceFormat::Aiff},
      {"tone.flac", tssn::SourceFormat::Flac}, {"tone.mp3", tssn::SourceFormat::Mp3},
      {"tone.m4a", tssn::SourceFormat::Aac},   {"alac.m4a", tssn::SourceFormat::Alac},
      {"tone.aac", tssn::SourceFormat::Aac},   {"tone.caf", tssn::SourceFormat::Caf},
  };
  for (const auto& [name, format] : cases) {
    std::ifstream in(data / name, std::ios::binary);
    ASSERT_TRUE(in) << name;
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto decoded = decode_audio_for_import(name, bytes, 22050);
    ASSERT_TRUE(decoded) << name << ": " << decoded.error();
    EXPECT_EQ(decoded->format, format) << name;
  }
}

TEST(AudioImport, RefusalsReadAsTheirSentences) {
  ScratchFolder dir;
  write_text(dir / "Empty.wav", wav_bytes(1, 48000, 0));
  write_text(dir / "Low.wav", wav_bytes(1, 300, 10));
  tssn::Session session = tssn::new_session();
  session.sample_rate = 48000;
  auto midi = testing::track(7, {}, tssn::TrackKind::Midi);
  session.tracks.push_back(midi);
  Engine engine = engine_new(session);
  const auto revision = engine.revision();

  struct Case {
    fs::path file;
    std::optional<std::uint64_t> track;
    std::string text;
  };
  const Case cases[] = {
      {dir / "Empty.wav", std::nullopt, "Empty.wav: no audio"},
      {dir / "Low.wav", std::nullopt,
       "Low.wav: its 300 Hz sample rate is too low to convert to the session's 48000 Hz (at most 128-fold)"},
  };
  for (const auto& c : cases) {
    auto result = import_audio_file(engine, c.file, c.track, 0);
    ASSERT_FALSE(result) << c.text;
    EXPECT_EQ(to_text(result.error()), c.text);
  }
  EXPECT_EQ(engine.revision(), revision);  // decoding failed before anything changed

  write_text(dir / "Good.wav", wav_bytes(1, 48000, 10));
  for (const std::uint64_t target : {7u, 99u}) {
    auto refused = import_audio_file(engine, dir / "Good.wav", target, 0);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text, "audio files go on audio tracks");
  }
}

TEST(AudioImport, PreparedImportIsTakenOnlyAfterTheAccessCheck) {
  ScratchFolder dir;
  ScratchFolder outside;
  write_text(outside / "Secret.wav", wav_bytes(1, 48000, 10));
  Engine engine = engine_new(tssn::new_session());
  auto prepared = prepare_audio_import(outside / "Secret.wav", 48000);
  ASSERT_TRUE(prepared) << prepared.error();
  add_prepared_import(engine, std::move(*prepared));

  auto grant = std::make_shared<FileGrant>();
  grant->read_roots.push_back({fs::canonical(dir.path()), dir.path().string()});
  {
    FileGrantScope scope(grant);
    auto refused = import_audio_file(engine, outside / "Secret.wav", std::nullopt, 0);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().text.find("automation path rejected"), std::string::npos) << refused.error().text;
  }
  EXPECT_TRUE(engine.session().sources.empty());
  EXPECT_EQ(engine.prepared_imports.size(), 1u);  // still there: the refused call never took it
  ASSERT_TRUE(import_audio_file(engine, outside / "Secret.wav", std::nullopt, 0));
  EXPECT_TRUE(engine.prepared_imports.empty());
}

TEST(AudioImport, OntoAGivenAudioTrackMakingRoom) {
  ScratchFolder dir;
  write_text(dir / "KICK.WAV", wav_bytes(1, 48000, 100));
  tssn::Session session = tssn::new_session();
  session.tracks.push_back(testing::track(3, {testing::audio_clip(20, 0, 1000, 99)}));
  session.next_id = 30;
  Engine engine = engine_new(session);
  auto report = import_audio_file(engine, dir / "KICK.WAV", 3, 500);
  ASSERT_TRUE(report) << to_text(report.error());
  EXPECT_EQ((*report)["track"], 3);
  EXPECT_EQ((*report)["channels"], 1);
  ASSERT_EQ(engine.session().tracks.size(), 1u);  // no new track
  const auto& clips = engine.session().tracks[0].playlists[0].clips;
  const auto placed = std::find_if(clips.begin(), clips.end(), [&](const tssn::Clip& c) { return c.id == (*report)["clip"]; });
  ASSERT_NE(placed, clips.end());
  EXPECT_EQ(placed->start, 500);
  EXPECT_EQ(placed->name, "KICK");
  for (const auto& clip : clips) {
    if (clip.id != placed->id) {
      EXPECT_TRUE(clip.start + clip.length <= 500 || clip.start >= 600);  // room was made
    }
  }
}

TEST(AudioImport, TimeReferencesMoveToTheSessionRate) {
  EXPECT_EQ(convert_time_reference(48000, 48000, 96000), 96000u);
  EXPECT_EQ(convert_time_reference(1, 96000, 48000), 1u);  // 0.5 rounds up
  EXPECT_EQ(convert_time_reference(77, 0, 48000), 77u);
  EXPECT_EQ(convert_time_reference(~0ull, 8000, 1024000), ~0ull);
}

TEST(AudioSources, NewPathsTakeTheLowestFreeNumber) {
  ScratchFolder dir;
  tssn::Session session = tssn::new_session();
  auto add = [&](std::string_view name) {
    auto id = add_audio_source(session, name, silence(1, 4), std::nullopt, tssn::SourceFormat::Wav);
    EXPECT_TRUE(id);
    return session.sources.back().path;
  };
  EXPECT_EQ(add("Take"), "Audio Files/Take.wav");
  EXPECT_EQ(add("Take"), "Audio Files/Take-2.wav");
  EXPECT_EQ(add("Take"), "Audio Files/Take-3.wav");
  session.sources.erase(session.sources.begin());
  EXPECT_EQ(add("Take"), "Audio Files/Take.wav");

  session.sources.clear();
  session.sources.push_back({});
  session.sources.back().path = "Audio Files/Kick-02.wav";
  session.sources.push_back({});
  session.sources.back().path = "Audio Files/Kick-1.wav";
  EXPECT_EQ(add("/music/Kick.aif"), "Audio Files/Kick.wav");
  EXPECT_EQ(session.sources.back().name, "Kick");

  // A file already beside the session is never chosen, so a save cannot overwrite it.
  session.sources.clear();
  session.file_path = (dir / "Song.tssn").string();
  write_text(dir / "Audio Files" / "Vox.wav", "someone else's audio");
  fs::create_symlink(dir / "nowhere", dir / "Audio Files" / "Vox-2.wav");
  EXPECT_EQ(add("Vox"), "Audio Files/Vox-3.wav");

  const auto none = add_audio_source(session, "Nothing", silence(0, 0), std::nullopt, tssn::SourceFormat::Other);
  ASSERT_TRUE(none);
  EXPECT_EQ(session.sources.back().channels, 0u);
  EXPECT_EQ(session.sources.back().frames, 0u);
}

TEST(AudioSources, ConformingConvertsToTheSessionRate) {
  tssn::Session session = tssn::new_session();
  audio::DecodedAudio decoded;
  decoded.buffer.planes.assign(2, std::vector<float>(441, 0.25f));
  decoded.buffer.sample_rate = 44100;
  auto id = conform_sample_rate(session, "Render", decoded, std::nullopt, tssn::SourceFormat::Wav);
  ASSERT_TRUE(id);
  EXPECT_EQ(session.sources.back().frames, 480u);
  EXPECT_EQ(session.sources.back().sample_rate, 48000u);
  EXPECT_EQ(tssn::find_source_audio(session.source_audio, *id)->sample_rate, 48000u);

  decoded.buffer.sample_rate = 0;  // unknown: taken as it is
  auto raw = conform_sample_rate(session, "Raw", decoded, "keep/this.wav", tssn::SourceFormat::Other);
  ASSERT_TRUE(raw);
  EXPECT_EQ(session.sources.back().frames, 441u);
  EXPECT_EQ(session.sources.back().path, "keep/this.wav");
}

TEST(AudioSources, ImportConversionLimits) {
  auto audio_of = [](std::size_t channels, std::size_t frames, std::uint32_t rate) {
    audio::DecodedAudio decoded;
    decoded.buffer.planes.assign(channels, std::vector<float>(frames));
    decoded.buffer.sample_rate = rate;
    return decoded;
  };
  EXPECT_TRUE(conform_audio_for_import(audio_of(1, 2, 8000), 1'024'000, kConformSampleLimit));
  const auto low = conform_audio_for_import(audio_of(1, 2, 8000), 1'024'001, kConformSampleLimit);
  ASSERT_FALSE(low);
  EXPECT_EQ(low.error(), (ConformRefusal{ConformRefusal::Kind::RateTooLow, 8000, 1'024'001}));
  EXPECT_EQ(conform_refusal_text(ConformRefusal{ConformRefusal::Kind::TooLarge, 1, 2}), "file is too large to import");
  // The size estimate alone decides; a small limit stands in for 2^30.
  EXPECT_TRUE(conform_audio_for_import(audio_of(2, 8, 48000), 48000, 16));
  EXPECT_FALSE(conform_audio_for_import(audio_of(2, 9, 48000), 48000, 16));
  const auto converted = conform_audio_for_import(audio_of(1, 441, 44100), 48000, kConformSampleLimit);
  ASSERT_TRUE(converted);
  EXPECT_EQ(converted->buffer.sample_rate, 48000u);
  EXPECT_EQ(converted->buffer.planes[0].size(), 480u);
}

}  // namespace
}  // namespace tessaphon::engine
