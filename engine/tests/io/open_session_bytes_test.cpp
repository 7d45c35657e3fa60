#include "tessaphon/engine/io/open_session_bytes.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

std::uint32_t crc32(std::string_view data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const unsigned char byte : data) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void le(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A ZIP archive whose entries are stored without compression.
std::string stored_zip(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out;
  std::string central;
  for (const auto& [name, data] : entries) {
    const std::size_t offset = out.size();
    const std::uint32_t crc = crc32(data);
    le(out, 0x04034b50, 4);
    le(out, 20, 2), le(out, 0, 2), le(out, 0, 2), le(out, 0, 2), le(out, 0, 2);
    le(out, crc, 4), le(out, data.size(), 4), le(out, data.size(), 4);
    le(out, name.size(), 2), le(out, 0, 2);
    out += name;
    out += data;
    le(central, 0x02014b50, 4);
    le(central, 20, 2), le(central, 20, 2), le(central, 0, 2), le(central, 0, 2), le(central, 0, 2), le(central, 0, 2);
    le(central, crc, 4), le(central, data.size(), 4), le(central, data.size(), 4);
    le(central, name.size(), 2), le(central, 0, 2), le(central, 0, 2), le(central, 0, 2), le(central, 0, 2);
    le(central, 0, 4), le(central, offset, 4);
    central += name;
  }
  const std::size_t central_at = out.size();
  out += central;
  le(out, 0x06054b50, 4);
  le(out, 0, 2), le(out, 0, 2), le(out, entries.size(), 2), le(out, entries.size(), 2);
  le(out, central.size(), 4), le(out, central_at, 4), le(out, 0, 2);
  return out;
}

std::string mono_wav(std::uint32_t rate, std::uint32_t frames) {
  std::string out = "RIFF";
  le(out, 36 + frames * 2, 4);
  out += "WAVEfmt ";
  le(out, 16, 4), le(out, 1, 2), le(out, 1, 2), le(out, rate, 4), le(out, rate * 2, 4), le(out, 2, 2), le(out, 16, 2);
  out += "data";
  le(out, frames * 2, 4);
  out.append(frames * 2, '\0');
  return out;
}

std::string document_with_sources() {
  tssn::Session session = tssn::new_session();
  session.name = "Stored name";
  for (const auto& [id, path] : {std::pair{1u, "Audio Files/A.wav"}, {2u, "Audio Files/B.wav"}, {3u, "Audio Files/A.wav"}}) {
    tssn::Source source;
    source.id = id;
    source.name = "S" + std::to_string(id);
    source.path = path;
    session.sources.push_back(source);
  }
  tssn::VideoSource video;
  video.id = 4;
  video.path = "Video Files/picture.mov";
  session.videos.push_back(video);
  session.next_id = 5;
  return *tssn::write_session_text(session);
}

TEST(OpenSessionBytes, BareDocumentListsEachMissingPathOnce) {
  Engine engine = engine_new(tssn::new_session());
  auto missing = open_session_bytes(engine, "/songs/Night Drive.tssn", bytes_of(document_with_sources()));
  ASSERT_TRUE(missing) << missing.error();
  EXPECT_EQ(*missing, (std::vector<std::string>{"Audio Files/A.wav", "Audio Files/B.wav", "Video Files/picture.mov"}));
  EXPECT_EQ(engine.session().name, "Night Drive");
  EXPECT_TRUE(engine.session().source_audio.empty());
  EXPECT_EQ(engine.session_path, fs::path("/songs/Night Drive.tssnz"));
  ASSERT_EQ(engine.notices.size(), 3u);
  EXPECT_EQ(engine.notices.front(), "missing media: Audio Files/A.wav");
  EXPECT_FALSE(engine.is_modified());
}

TEST(OpenSessionBytes, BundleAttachesItsAudioAndListsTheRest) {
  const std::string zip = stored_zip({{"Song.tssn", document_with_sources()},
                                      {"Audio Files/A.wav", mono_wav(48000, 64)},
                                      {"Audio Files/B.wav", mono_wav(100, 4)}});
  Engine engine = engine_new(tssn::new_session());
  auto missing = open_session_bytes(engine, "/songs/Song.tssnz", bytes_of(zip));
  ASSERT_TRUE(missing) << missing.error();
  EXPECT_EQ(*missing,
            (std::vector<std::string>{
                "Audio Files/B.wav: its 100 Hz sample rate is too low to convert to the session's 48000 Hz (at most 128-fold)",
                "Video Files/picture.mov"}));
  const auto& audio = engine.session().source_audio;
  ASSERT_NE(tssn::find_source_audio(audio, 1), nullptr);
  EXPECT_EQ(tssn::find_source_audio(audio, 1)->frames(), 64u);
  EXPECT_EQ(tssn::find_source_audio(audio, 1), tssn::find_source_audio(audio, 3));  // one shared buffer
  EXPECT_EQ(tssn::find_source_audio(audio, 2), nullptr);
}

TEST(OpenSessionBytes, StoredPathStaysBesideTheOpenedFile) {
  Engine engine = engine_new(tssn::new_session());
  ASSERT_TRUE(open_session_bytes(engine, "sub/Mix.tssn", bytes_of(document_with_sources())));
  ASSERT_TRUE(engine.session_path);
  EXPECT_TRUE(engine.session_path->is_absolute());
  EXPECT_EQ(*engine.session_path, fs::absolute("sub") / "Mix.tssnz");

  ASSERT_TRUE(open_session_bytes(engine, "/songs/..", bytes_of(document_with_sources())));
  EXPECT_EQ(engine.session().name, "Untitled");
  EXPECT_EQ(engine.session_path->filename(), "Untitled.tssnz");
}

TEST(OpenSessionBytes, FailuresLeaveTheEngineAlone) {
  Engine engine = engine_new(tssn::new_session());
  const auto revision = engine.revision();
  struct Case {
    std::string bytes;
    std::string prefix;
  };
  const Case cases[] = {
      {std::string("PK\x03\x04 not really a zip", 22), "bundle: "},
      {"\xff\xfe{}", "/x/Bad.tssn: not a Tessaphon session"},
      {"{}", "/x/Bad.tssn: "},
      {"PK\x03", "/x/Bad.tssn: "},  // three bytes are no bundle
  };
  for (const auto& c : cases) {
    auto result = open_session_bytes(engine, "/x/Bad.tssn", bytes_of(c.bytes));
    ASSERT_FALSE(result) << c.prefix;
    EXPECT_TRUE(result.error().starts_with(c.prefix)) << result.error();
  }
  EXPECT_EQ(engine.revision(), revision);
  EXPECT_EQ(engine.session().name, "Untitled");
}

}  // namespace
}  // namespace tessaphon::engine
