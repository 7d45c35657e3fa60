#include "tessaphon/engine/open_session_bytes.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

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
  EXPECT_EQ(engine.session->name, "Night Drive");
  EXPECT_TRUE(engine.session->source_audio.empty());
  EXPECT_EQ(engine.session_path, fs::path("/songs/Night Drive.tssnz"));
  ASSERT_EQ(engine.notices.size(), 3u);
  EXPECT_EQ(engine.notices.front(), "missing media: Audio Files/A.wav");
  EXPECT_FALSE(is_modified(engine));
}

TEST(OpenSessionBytes, StoredPathStaysBesideTheOpenedFile) {
  Engine engine = engine_new(tssn::new_session());
  ASSERT_TRUE(open_session_bytes(engine, "sub/Mix.tssn", bytes_of(document_with_sources())));
  ASSERT_TRUE(engine.session_path);
  EXPECT_TRUE(engine.session_path->is_absolute());
  EXPECT_EQ(*engine.session_path, fs::absolute("sub") / "Mix.tssnz");

  ASSERT_TRUE(open_session_bytes(engine, "/songs/..", bytes_of(document_with_sources())));
  EXPECT_EQ(engine.session->name, "Untitled");
  EXPECT_EQ(engine.session_path->filename(), "Untitled.tssnz");
}

TEST(OpenSessionBytes, FailuresLeaveTheEngineAlone) {
  Engine engine = engine_new(tssn::new_session());
  const auto revision = engine.revision;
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
  EXPECT_EQ(engine.revision, revision);
  EXPECT_EQ(engine.session->name, "Untitled");
}

}  // namespace
}  // namespace tessaphon::engine
