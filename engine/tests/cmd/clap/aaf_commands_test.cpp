// The AAF preview's argument checks and the file checks before the analysis.
#include "tessaphon/engine/cmd/clap/aaf_commands.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "cmd/event/event_fixture.hpp"

namespace tessaphon::engine {
namespace {

namespace fs = std::filesystem;

TEST(PreviewAaf, ChecksArgumentsAndFilesInOrder) {
  std::string pattern = (fs::temp_directory_path() / "tessaphon-aaf-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  { std::ofstream(folder / "session.aaf") << "not really"; }
  fs::create_directory(folder / "media");
  const std::string aaf = (folder / "session.aaf").native();
  const std::string media = (folder / "media").native();

  Engine engine = engine_new(tssn::new_session());
  const auto before = engine.shared_session();
  struct Case {
    Json params;
    std::string sentence;
  };
  const Case cases[] = {
      {Json::object(), "bad parameters for `file.preview_aaf`: path required"},
      {{{"path", aaf}, {"media_dir", 5}}, "bad parameters for `file.preview_aaf`: media_dir required"},
      {{{"path", media}, {"media_dir", media}}, "choose an AAF file (at most 512 MiB) and its media folder"},
      {{{"path", aaf}, {"media_dir", aaf}}, "choose an AAF file (at most 512 MiB) and its media folder"},
      {{{"path", aaf}, {"media_dir", media}, {"composition", 3}}, "interchange: AAF sessions cannot be read yet"},
  };
  for (const Case& c : cases) EXPECT_EQ(testing::event_refusal(engine, "file.preview_aaf", c.params), c.sentence);
  EXPECT_EQ(engine.session(), *before);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace tessaphon::engine
