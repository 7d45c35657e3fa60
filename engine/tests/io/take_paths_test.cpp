#include "tessaphon/engine/io/take_paths.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <limits>

#include "tessaphon/engine/session/text_filters.hpp"
#include "tessaphon/tssn/track_creation.hpp"

namespace tessaphon::engine {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

class TakePathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tessaphon-takes-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "Audio Files");
  }
  void TearDown() override { fs::remove_all(root_); }
  static tssn::Track named(const char* name) { return tssn::new_track(1, name, tssn::TrackKind::Audio, {}, {}); }
  fs::path root_;
};

TEST(TextFilters, FileStems) {
  struct Case {
    const char* name;
    const char* stem;
  };
  const Case cases[] = {
      {".hidden/take:1", "hidden_take_1"},
      {"   ", "untitled"},
      {"", "untitled"},
      {"...", "untitled"},
      {"Take 1.2-final_mix", "Take 1.2-final_mix"},
      {"é日本 ٣ Ⅻ", "é日本 ٣ Ⅻ"},  // letters and numerals of any script
      {"\tLead\x01Vox ", "_Lead_Vox"},  // a tab is no letter: it becomes "_" before the trim
      {"a\xffz", "a_z"},
      {" .. dots", " dots"},  // trimmed first, then the full stops go
  };
  for (const auto& c : cases) EXPECT_EQ(sanitize_file_stem(c.name), c.stem) << c.name;
  EXPECT_EQ(sanitize_file_stem(std::string(70, 'a') + std::string(70, 'b')).size(), 100u);
  std::string accents;
  for (int i = 0; i < 70; ++i) accents += "é";
  EXPECT_EQ(first_chars(accents, 64).size(), 128u);
  EXPECT_EQ(sanitize_file_stem(accents + accents), first_chars(accents + accents, 100));
  EXPECT_EQ(first_chars("ab", 5), "ab");
}

TEST_F(TakePathsTest, NamesTakesAndContinuations) {
  EXPECT_EQ(take_file_path(root_, named(".hidden/take:1"), 5), root_ / "Audio Files" / "hidden_take_1_05.wav");
  EXPECT_EQ(take_file_path(root_, named("   "), 1).filename(), "untitled_01.wav");
  EXPECT_EQ(take_file_path(root_, named("Vox"), 12).filename(), "Vox_12.wav");
  EXPECT_EQ(take_file_path(root_, named("Vox"), 123).filename(), "Vox_123.wav");
  EXPECT_EQ(take_file_path(fs::path("/rec/"), named("Vox"), 3), fs::path("/rec/Audio Files/Vox_03.wav"));

  struct Case {
    const char* take;
    const char* continuation;
  };
  const Case cases[] = {
      {"/r/Audio Files/Audio 1_01.wav", "/r/Audio Files/Audio 1_01-2.wav"},
      {"/r/a.b.wav", "/r/a.b-2.wav"},
      {"/r/.wav", "/r/.wav-2.wav"},
      {"/r/noext", "/r/noext-2.wav"},
      {"/r/..", "/r/..-2.wav"},
      {"/r/", "/r/-2.wav"},
  };
  for (const auto& c : cases) EXPECT_EQ(take_part_path(c.take, 2), fs::path(c.continuation)) << c.take;
}

TEST_F(TakePathsTest, TakesTheFirstFreeNameAndRefusesWhenNoneIsLeft) {
  const auto track = named("Vox");
  std::ofstream(take_file_path(root_, track, 4)) << "x";
  ASSERT_EQ(::symlink("/nonexistent", take_file_path(root_, track, 5).c_str()), 0);
  EXPECT_EQ(free_take_file_path(root_, track, 4), take_file_path(root_, track, 6));
  EXPECT_EQ(free_take_file_path(root_, track, 7), take_file_path(root_, track, 7));

  for (std::uint64_t n = 100; n < 1100; ++n) std::ofstream(take_file_path(root_, track, n)) << "x";
  const auto refused = free_take_file_path(root_, track, 100);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "cannot name a new take of track \"Vox\": the take files Vox_100.wav to "
                             "Vox_1099.wav already exist in \"" + (root_ / "Audio Files").string() + "\"");
  EXPECT_EQ(free_take_file_path(root_, track, 101), take_file_path(root_, track, 1100));
  // Numbers stop at the top of their range rather than wrapping around to used ones.
  constexpr auto kTop = std::numeric_limits<std::uint64_t>::max();
  std::ofstream(take_file_path(root_, track, kTop)) << "x";
  EXPECT_FALSE(free_take_file_path(root_, track, kTop).has_value());
}

TEST(PathTexts, ComponentsAsThePlatformSplitsThem) {
  EXPECT_THAT(path_component_texts("/a/./b/../c"), ElementsAre("/", "a", "b", "..", "c"));
  EXPECT_THAT(path_component_texts("./x//y/"), ElementsAre(".", "x", "y"));
  EXPECT_THAT(path_component_texts("rec/\xff.wav"), ElementsAre("rec", "\xEF\xBF\xBD.wav"));
  EXPECT_THAT(path_component_texts("."), ElementsAre("."));
  EXPECT_THAT(path_component_texts(""), ElementsAre());
}

TEST_F(TakePathsTest, CanonicalPathsOfLoadedSources) {
  std::ofstream(root_ / "Audio Files" / "a.wav") << "x";
  auto session = tssn::new_session();
  session.sources = {{1, "a", (root_ / "Audio Files" / ".." / "Audio Files" / "a.wav").string()},
                     {2, "b", (root_ / "missing.wav").string()},
                     {3, "c", (root_ / "Audio Files" / "a.wav").string()},
                     {4, "d", (root_ / "Audio Files" / "a.wav").string() + std::string("\0x", 2)}};
  EXPECT_TRUE(canonical_source_paths(session.sources, session).empty());
  for (std::uint64_t id : {1, 2, 4}) session.source_audio[id] = std::make_shared<tssn::SourceAudio>();
  EXPECT_THAT(canonical_source_paths(session.sources, session),
              ElementsAre(fs::canonical(root_) / "Audio Files" / "a.wav"));
}

}  // namespace
}  // namespace tessaphon::engine
