#include <gtest/gtest.h>

#include <fstream>

#include "plugin_resolution.hpp"
#include "tessaphon/base/testing/scoped_env_var.hpp"
#include "tessaphon/clap_host/registry.hpp"
#include "tessaphon/clap_host/testing/test_plugins.hpp"

namespace tessaphon::clap_host {
namespace {

namespace clap_testing = clap_host::testing;
using base::testing::ScopedEnvVar;
using std::filesystem::path;

void touch(const path& file) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "x";
}

TEST(ClapScan, SearchesHomeTheSystemFoldersThenAbsoluteClapPathEntries) {
  ScopedEnvVar home("HOME", "/home/someone");
  ScopedEnvVar list("CLAP_PATH", "::/opt/a::relative/b:/opt/b:");
  EXPECT_EQ(clap_search_folders(),
            (std::vector<path>{"/home/someone/.clap", "/usr/lib/clap", "/usr/local/lib/clap", "/opt/a", "/opt/b"}));
  // A HOME that is empty or relative would load code from wherever the program was started.
  for (const char* value : {"", "somewhere"}) {
    ScopedEnvVar odd_home("HOME", value);
    ScopedEnvVar no_list("CLAP_PATH", nullptr);
    EXPECT_EQ(clap_search_folders(), (std::vector<path>{"/usr/lib/clap", "/usr/local/lib/clap"})) << value;
  }
}

TEST(ClapScan, CollectsClapFilesAndFoldersInComponentOrder) {
  clap_testing::TempFolder root;
  const path base = root.path();
  touch(base / "a" / "clap" / "x.clap");
  touch(base / "a" / "clap-b" / "y.clap");
  touch(base / "Foo.CLAP");
  touch(base / ".clap");                               // no extension
  touch(base / "bar.clap" / "inner" / "hidden.clap");  // the folder is taken whole
  touch(base / "notes.txt");
  path deep = base;
  for (int depth = 1; depth <= 8; ++depth) deep /= "d" + std::to_string(depth);
  touch(deep / "deep8.clap");
  touch(deep / "d9" / "deep9.clap");
  touch(base / "self.clap" / "x");
  const auto candidates = clap_collect_candidates(std::vector<path>{base, base / "self.clap", base / "gone.clap"});
  EXPECT_EQ(candidates, (std::vector<path>{base / "Foo.CLAP", base / "a" / "clap" / "x.clap",
                                           base / "a" / "clap-b" / "y.clap", base / "bar.clap",
                                           deep / "deep8.clap", base / "self.clap"}));
  // The same file through two search folders is one candidate.
  EXPECT_EQ(clap_collect_candidates(std::vector<path>{base / "a", base / "a/"}).size(), 2u);
}

TEST(ClapScan, CategoriesComeFromTheFirstMatchingGroup) {
  struct Case {
    std::vector<std::string> features;
    PluginCategory category;
  };
  const Case cases[] = {
      {{"Instrument", "reverb"}, PluginCategory::Instrument},
      {{"reverb", "delay"}, PluginCategory::Reverb},
      {{"audio-effect"}, PluginCategory::Other},
      {{"synthesizer"}, PluginCategory::Instrument},
      {{"FILTER", "compressor"}, PluginCategory::Eq},
      {{"de-esser"}, PluginCategory::Dynamics},
      {{"tremolo"}, PluginCategory::Modulation},
      {{"distortion"}, PluginCategory::Harmonic},
      {{"pitch-correction"}, PluginCategory::PitchShift},
      {{}, PluginCategory::Other},
  };
  for (const Case& c : cases) EXPECT_EQ(clap_category_from_features(c.features), c.category) << c.features.size();
  EXPECT_EQ(clap_short_name("Éléphant Équaliseur"), "Éléphant");
  EXPECT_EQ(clap_short_name("Éléphant Équaliseur").size(), 10u);
  EXPECT_EQ(clap_short_name("Short"), "Short");
}

class ClapRegistryTest : public ::testing::Test {
 protected:
  clap_testing::TempFolder installed;
  clap_testing::ScopedClapPath search{installed.path().string()};
};

TEST_F(ClapRegistryTest, ListsByNameWithTheFirstPathWinningEachId) {
  EXPECT_EQ(clap_rescan_plugins(), std::vector<ClapPluginInfo>{});
  std::filesystem::create_symlink(clap_testing::clap_test_file(), installed.path() / "b.clap");
  std::filesystem::create_symlink(clap_testing::clap_test_file(), installed.path() / "a.clap");
  const auto list = clap_rescan_plugins();
  ASSERT_EQ(list.size(), 5u);
  std::vector<std::string> names;
  for (const auto& info : list) names.push_back(info.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha Bare", "beta Synth", "gamma No Init", "gamma No Instance",
                                             "Test Gain"}));
  const ClapPluginInfo& synth = list[1];
  EXPECT_EQ(synth.id, "clap:org.tessaphon.test.synth");
  EXPECT_EQ(synth.plugin_id, "org.tessaphon.test.synth");
  EXPECT_EQ(synth.version, "2.0");
  EXPECT_EQ(synth.description, "");
  EXPECT_EQ(synth.features, (std::vector<std::string>{"Instrument", "synthesizer"}));
  EXPECT_EQ(synth.category, PluginCategory::Instrument);
  EXPECT_TRUE(synth.is_instrument);
  EXPECT_EQ(synth.path, installed.path() / "a.clap");
  EXPECT_EQ(list[4].category, PluginCategory::Dynamics);
  EXPECT_FALSE(list[4].is_instrument);
  EXPECT_EQ(clap_scanned_plugins(), list);
  EXPECT_EQ(clap_list_plugins(), list);
}

TEST_F(ClapRegistryTest, AFailedCreationIsRememberedUntilARescan) {
  std::filesystem::create_symlink(clap_testing::clap_test_file(), installed.path() / "t.clap");
  clap_rescan_plugins();
  auto& probe = clap_testing::probe_of(clap_testing::clap_test_file());
  probe = {};
  const auto first = clap_resolve_plugin("clap:org.tessaphon.test.noinstance");
  ASSERT_FALSE(first);
  EXPECT_EQ(to_text(first.error()),
            "cannot create CLAP plugin `org.tessaphon.test.noinstance`: factory returned no instance");
  const auto second = clap_resolve_plugin("clap:org.tessaphon.test.noinstance");
  ASSERT_FALSE(second);
  EXPECT_EQ(to_text(second.error()), "cannot create CLAP plugin `org.tessaphon.test.noinstance`: failed before");
  EXPECT_EQ(clap_lookup_plugin("clap:org.tessaphon.test.noinstance"), nullptr);
  clap_rescan_plugins();
  const auto third = clap_resolve_plugin("clap:org.tessaphon.test.noinstance");
  ASSERT_FALSE(third);
  EXPECT_EQ(third.error().message, "factory returned no instance");
  EXPECT_EQ(probe.destroy, 0);

  for (const char* id : {"clap:", "vst3:0123", "clap:a\0b"}) {
    const std::string_view text = id == std::string_view("clap:a\0b") ? std::string_view("clap:a\0b", 8) : id;
    const auto refused = clap_resolve_plugin(text);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, ClapHostError::Kind::NotFound);
    EXPECT_EQ(clap_lookup_plugin(text), nullptr);
  }
  const auto unknown = clap_resolve_plugin("clap:org.nowhere");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(to_text(unknown.error()), "no CLAP plugin `clap:org.nowhere`");
}

TEST_F(ClapRegistryTest, OneDescriptorPerIdAcrossRescans) {
  // The bundle's plug-ins are resolved by this test alone, so the first lookup creates one.
  std::filesystem::create_symlink(clap_testing::clap_test_bundle(), installed.path() / "b.clap");
  clap_rescan_plugins();
  auto& probe = clap_testing::probe_of(clap_testing::clap_test_bundle() / "Contents" / "MacOS" / "TessaphonBundle");
  probe = {};
  const dsp::PluginDescriptor* first = clap_lookup_plugin("clap:org.tessaphon.bundle.gain");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(probe.plugin_init, 1);
  EXPECT_EQ(probe.destroy, 1);  // the plug-in made to describe it is torn down at once
  clap_rescan_plugins();
  EXPECT_EQ(clap_lookup_plugin("clap:org.tessaphon.bundle.gain"), first);
  EXPECT_EQ(probe.plugin_init, 1);
  EXPECT_EQ(first->id, "clap:org.tessaphon.bundle.gain");
  EXPECT_EQ(first->name, "Test Gain");
  EXPECT_EQ(first->short_name, "Test Gai");
  EXPECT_EQ(first->category, PluginCategory::Dynamics);
  EXPECT_FALSE(first->third_flag);
}

TEST_F(ClapRegistryTest, AFileThatDoesNotLoadIsWarnedAboutAndSkipped) {
  std::filesystem::copy_file(clap_testing::clap_variant("old-version"), installed.path() / "old.clap");
  std::filesystem::create_symlink(clap_testing::clap_test_file(), installed.path() / "t.clap");
  EXPECT_EQ(clap_rescan_plugins().size(), 5u);
}

}  // namespace
}  // namespace tessaphon::clap_host
