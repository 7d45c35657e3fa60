#include "tessaphon/clap_host/module.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "tessaphon/clap_host/testing/test_plugins.hpp"

namespace tessaphon::clap_host {
namespace {

namespace clap_testing = clap_host::testing;

TEST(ClapModule, RefusesBrokenModulesWithTheirTexts) {
  clap_testing::TempFolder folder;
  std::ofstream(folder.path() / "junk.clap") << "not a shared library";
  std::filesystem::create_directories(folder.path() / "Empty.clap" / "Contents" / "MacOS" / "sub");
  struct Case {
    std::filesystem::path path;
    std::string message;  // prefix of the message after the path
  };
  const Case cases[] = {
      {folder.path() / "missing.clap", "no loadable binary"},
      {folder.path() / "Empty.clap", "no loadable binary"},  // only a sub-folder inside MacOS
      {folder.path() / "junk.clap", folder.path().string() + "/junk.clap: "},  // the loader's own text
      {clap_testing::clap_variant("no-entry"), "not a CLAP plugin (no clap_entry): "},
      {clap_testing::clap_variant("null-entry"), "null clap_entry"},
      {clap_testing::clap_variant("old-version"), "unsupported CLAP version 0.9"},
      {clap_testing::clap_variant("incomplete"), "incomplete clap_entry"},
      {clap_testing::clap_variant("init-fails"), "clap_entry.init failed"},
      {clap_testing::clap_variant("no-factory"), "no plugin factory"},
  };
  for (const Case& c : cases) {
    const auto loaded = load_clap_plugin(c.path.string());
    ASSERT_FALSE(loaded) << c.path;
    EXPECT_EQ(loaded.error().kind, ClapHostError::Kind::Load);
    EXPECT_EQ(loaded.error().subject, c.path.string());
    EXPECT_TRUE(loaded.error().message.starts_with(c.message)) << loaded.error().message;
    if (c.message == "unsupported CLAP version 0.9") {
      EXPECT_EQ(loaded.error().message, c.message);
    }
  }
  EXPECT_EQ(to_text(clap_load_error("/x/y.clap", "no loadable binary")),
            "cannot load CLAP plugin /x/y.clap: no loadable binary");
}

TEST(ClapModule, AFailedInitIsNotUndoneAndAMissingFactoryIsDeinitialisedOnce) {
  auto& refusing = clap_testing::probe_of(clap_testing::clap_variant("init-fails"));
  auto& factoryless = clap_testing::probe_of(clap_testing::clap_variant("no-factory"));
  refusing = {};
  factoryless = {};
  EXPECT_FALSE(load_clap_plugin(clap_testing::clap_variant("init-fails").string()));
  EXPECT_FALSE(load_clap_plugin(clap_testing::clap_variant("no-factory").string()));
  EXPECT_EQ(refusing.entry_init, 1);
  EXPECT_EQ(refusing.entry_deinit, 0);
  EXPECT_EQ(factoryless.entry_init, 1);
  EXPECT_EQ(factoryless.entry_deinit, 1);
  // Nothing was kept, so the next request tries the whole load again.
  EXPECT_FALSE(load_clap_plugin(clap_testing::clap_variant("init-fails").string()));
  EXPECT_EQ(refusing.entry_init, 2);
}

TEST(ClapModule, LoadsEachPathOnceWhateverItsSeparators) {
  const std::string path = clap_testing::clap_test_file().string();
  auto& probe = clap_testing::probe_of(clap_testing::clap_test_file());
  const auto first = load_clap_plugin(path);
  ASSERT_TRUE(first) << to_text(first.error());
  const int inits = probe.entry_init;
  const auto again = load_clap_plugin(path);
  const std::string doubled = clap_testing::clap_test_folder().string() + "//TessaphonTest.clap/";
  const auto separated = load_clap_plugin(doubled);
  ASSERT_TRUE(again && separated);
  EXPECT_EQ(first->get(), again->get());
  EXPECT_EQ(first->get(), separated->get());
  EXPECT_EQ(probe.entry_init, inits);
}

TEST(ClapModule, FindsTheBinaryInsideABundle) {
  clap_testing::TempFolder folder;
  const auto bundle = folder.path() / "X.clap";
  const auto macos = bundle / "Contents" / "MacOS";
  std::filesystem::create_directories(macos);
  std::ofstream(macos / "other.so") << "x";
  std::ofstream(macos / "a.so") << "x";
  EXPECT_EQ(find_loadable_binary(bundle), macos / "a.so");
  std::ofstream(macos / "X") << "x";
  EXPECT_EQ(find_loadable_binary(bundle), macos / "X");
  EXPECT_EQ(find_loadable_binary(macos / "X"), macos / "X");
  EXPECT_EQ(find_loadable_binary(folder.path() / "none.clap"), std::nullopt);
  std::filesystem::create_directories(folder.path() / "Bare.clap");
  EXPECT_EQ(find_loadable_binary(folder.path() / "Bare.clap"), std::nullopt);

  const auto built = load_clap_plugin(clap_testing::clap_test_bundle().string());
  ASSERT_TRUE(built) << to_text(built.error());
  const auto descriptions = read_plugin_descriptions(**built);
  ASSERT_FALSE(descriptions.empty());
  EXPECT_EQ(descriptions[0].id, "org.tessaphon.bundle.gain");
}

TEST(ClapModule, ReadsAtMost1024DescriptionsAndSkipsUnusableOnes) {
  const auto module = load_clap_plugin(clap_testing::clap_variant("many").string());
  ASSERT_TRUE(module) << to_text(module.error());
  auto& probe = clap_testing::probe_of(clap_testing::clap_variant("many"));
  probe.highest_descriptor_index = 0;
  const auto descriptions = read_plugin_descriptions(**module);
  EXPECT_EQ(probe.highest_descriptor_index, 1023u);
  ASSERT_EQ(descriptions.size(), 1023u);  // index 1 has an empty id
  EXPECT_EQ(descriptions[0].id, "org.tessaphon.many.0");
  EXPECT_EQ(descriptions[0].name, "org.tessaphon.many.0");  // no name: the id stands in
  EXPECT_EQ(descriptions[0].vendor, "");
  EXPECT_EQ(descriptions[1].id, "org.tessaphon.many.2");
  ASSERT_EQ(descriptions[1].features.size(), 64u);
  EXPECT_EQ(descriptions[1].features.back(), "f63");
}

}  // namespace
}  // namespace tessaphon::clap_host
