#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/log/capture.hpp"
#include "test_plugin_access.hpp"

namespace tessaphon::vst3_host {
namespace {

namespace fs = std::filesystem;

// Sets or clears environment variables for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name), old_(base::env_bytes(name)) {
    if (value != nullptr) setenv(name, value, 1); else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1); else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

fs::path exe_folder_vst3() { return fs::read_symlink("/proc/self/exe").parent_path() / "vst3"; }

TEST(Vst3SearchFolders, FollowTheirOrderAndSkipRelativeEntries) {
  const std::vector<fs::path> system = {"/usr/lib64/vst3", "/usr/lib/vst3", "/usr/local/lib64/vst3",
                                        "/usr/local/lib/vst3"};
  const struct {
    const char* home;
    const char* path;
    std::vector<fs::path> first;
    std::vector<fs::path> last;
  } cases[] = {
      {"/home/u", ":/a::/b:rel/plugins:./x:", {"/home/u/.vst3"}, {"/a", "/b"}},
      {nullptr, "/a", {}, {"/a"}},
      {"", nullptr, {}, {}},
      {"relative/home", "", {}, {}},
  };
  for (const auto& c : cases) {
    ScopedEnv home("HOME", c.home);
    ScopedEnv path("VST3_PATH", c.path);
    std::vector<fs::path> expected = c.first;
    expected.insert(expected.end(), system.begin(), system.end());
    expected.push_back(exe_folder_vst3());
    expected.insert(expected.end(), c.last.begin(), c.last.end());
    EXPECT_EQ(vst3_search_folders(), expected) << (c.home ? c.home : "(unset)");
  }
}

void make_folder(const fs::path& path) { fs::create_directories(path); }

TEST(Vst3BundleScan, FindsBundlesByNameToNineLevelsDown) {
  testing::TempFolder root;
  const fs::path& r = root.path();
  make_folder(r / "Upper.VST3");
  make_folder(r / ".vst3" / "Hidden.vst3");  // a folder named .vst3 is walked into
  std::ofstream(r / "Single.vst3") << "not a folder";
  fs::path nine = r;
  for (int i = 1; i <= 8; ++i) nine /= "d" + std::to_string(i);
  make_folder(nine / "Nine.vst3");
  make_folder(nine / "d9" / "Ten.vst3");
  make_folder(r / "Outer.vst3" / "Inner.vst3");  // not looked into
  testing::TempFolder own;
  const fs::path as_bundle = own.path() / "Own.vst3";
  make_folder(as_bundle / "Contents");

  const std::vector<fs::path> folders = {r, as_bundle, r / "missing"};
  const std::vector<fs::path> expected = {r / ".vst3" / "Hidden.vst3", r / "Outer.vst3", r / "Single.vst3",
                                          r / "Upper.VST3", nine / "Nine.vst3", as_bundle};
  auto found = scan_bundles(folders);
  auto sorted = expected;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(found, sorted);
}

TEST(Vst3BundleScan, TheSameBundleTwiceIsListedOnce) {
  testing::TempFolder root;
  make_folder(root.path() / "A.vst3");
  const std::vector<fs::path> folders = {root.path(), root.path()};
  EXPECT_EQ(scan_bundles(folders), std::vector<fs::path>{root.path() / "A.vst3"});
}

TEST(Vst3Categories, FollowTheSubcategoryPieces) {
  const struct {
    std::vector<std::string> pieces;
    PluginCategory category;
  } cases[] = {{{}, PluginCategory::Other},
               {{"INSTRUMENT", "Synth"}, PluginCategory::Instrument},
               {{"Fx", "Instrument"}, PluginCategory::Other},
               {{"Fx", "Filter", "Dynamics"}, PluginCategory::Eq},
               {{"Fx", "dynamics"}, PluginCategory::Dynamics},
               {{"Fx", "Reverb", "Delay"}, PluginCategory::Reverb},
               {{"Fx", "Delay"}, PluginCategory::Delay},
               {{"Modulation"}, PluginCategory::Modulation},
               {{"Fx", "Distortion"}, PluginCategory::Harmonic},
               {{"Fx", "Pitch Shift"}, PluginCategory::PitchShift},
               {{"Fx", "Analyzer"}, PluginCategory::Other}};
  for (const auto& c : cases) EXPECT_EQ(class_category(c.pieces), c.category) << c.pieces.size();
}

class Vst3RegistryScan : public ::testing::Test {
 protected:
  testing::TempFolder installed;
  testing::ScopedSearchPath search{installed.path().string()};
};

TEST_F(Vst3RegistryScan, ListsEveryAudioClassOnceInNameOrderWithAllItsFields) {
  const auto first = testing::make_bundle_copy(installed.path(), "A.vst3");
  testing::make_bundle_copy(installed.path(), "B.vst3");  // the same class ids again
  const auto list = vst3_rescan_plugins();
  std::vector<std::string> names;
  for (const auto& info : list) {
    names.push_back(info.name);
    EXPECT_EQ(info.path, first) << info.name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Test Editor", "Test Gain", "Test Split", "test synth", "VST3 plugin"}));
  const Vst3PluginInfo& gain = list[1];
  EXPECT_EQ(gain.id, kGainPluginId);
  EXPECT_EQ(gain.class_id, "544553544741494E0000000100000001");
  EXPECT_EQ(gain.vendor, "Tessaphon Tests");
  EXPECT_EQ(gain.version, "1.2.3");
  EXPECT_EQ(gain.sdk_version, "VST 3.7.14");
  EXPECT_EQ(gain.sub_categories, (std::vector<std::string>{"Fx", "Dynamics"}));
  EXPECT_EQ(gain.category, PluginCategory::Dynamics);
  EXPECT_FALSE(gain.is_instrument);
  EXPECT_EQ(list[0].sub_categories, (std::vector<std::string>{"Fx", "Delay"}));
  EXPECT_EQ(list[2].category, PluginCategory::Other);
  EXPECT_FALSE(list[2].is_instrument);
  EXPECT_EQ(list[3].vendor, "Probe Works");  // the factory's vendor stands in
  EXPECT_TRUE(list[3].is_instrument);
  EXPECT_EQ(list[3].category, PluginCategory::Instrument);
  EXPECT_EQ(list[4].category, PluginCategory::Reverb);
  EXPECT_EQ(vst3_cached_plugins(), list);
}

TEST_F(Vst3RegistryScan, ABrokenBundleIsLoggedAndSkipped) {
  auto* capture = log::capture_logger();
  ASSERT_NE(capture, nullptr);
  capture->clear();
  const auto broken = installed.path() / "Broken.vst3";
  make_folder(broken / "Contents");
  testing::make_bundle_copy(installed.path(), "Good.vst3");
  EXPECT_EQ(vst3_rescan_plugins().size(), 5u);
  const auto records = capture->records();
  const auto it = std::find_if(records.begin(), records.end(), [](const auto& r) {
    return r.target == "tessaphon_vst3_host::registry";
  });
  ASSERT_NE(it, records.end());
  EXPECT_EQ(it->level, log::Level::Warn);
  EXPECT_EQ(it->message, "cannot load VST3 plugin " + broken.string() + ": no loadable binary");
}

TEST_F(Vst3RegistryScan, AFailedCreationIsNotRetriedUntilARescan) {
  testing::make_bundle_copy(installed.path(), "Set.vst3");
  vst3_rescan_plugins();
  auto* capture = log::capture_logger();
  capture->clear();
  EXPECT_EQ(instantiate_vst3(kNamelessPluginId), nullptr);
  const auto records = capture->records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().target, "tessaphon_vst3_host");
  EXPECT_EQ(records.back().message,
            "cannot create VST3 plugin `544553544E4F4E450000000100000006`: factory cannot create the component");
  EXPECT_EQ(vst3_lookup_plugin(kNamelessPluginId), nullptr);
  auto again = create_vst3_plugin(kNamelessPluginId);
  ASSERT_FALSE(again);
  EXPECT_EQ(to_text(again.error()), std::string("cannot create VST3 plugin `") + kNamelessPluginId + "`: failed before");
  vst3_rescan_plugins();
  again = create_vst3_plugin(kNamelessPluginId);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().reason, "factory cannot create the component");

  const auto unknown = create_vst3_plugin("vst3:00000000000000000000000000000000");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(to_text(unknown.error()), "no VST3 plugin `vst3:00000000000000000000000000000000`");
}

TEST_F(Vst3RegistryScan, DescriptorsAreMadeOnceAndInstancesComePrepared) {
  testing::make_bundle_copy(installed.path(), "Set.vst3");
  vst3_rescan_plugins();
  const dsp::PluginDescriptor* descriptor = vst3_lookup_plugin(kGainPluginId);
  ASSERT_NE(descriptor, nullptr);
  EXPECT_EQ(descriptor->name, "Test Gain");
  EXPECT_EQ(descriptor->category, PluginCategory::Dynamics);
  vst3_rescan_plugins();
  EXPECT_EQ(vst3_lookup_plugin(kGainPluginId), descriptor);
  auto plugin = instantiate_vst3(kGainPluginId);
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(&plugin->descriptor(), descriptor);
  std::vector<std::vector<float>> audio(2, std::vector<float>(16, 0.5f));
  plugin->process(audio, 16);
  EXPECT_FLOAT_EQ(audio[1][15], 0.5f);  // unity gain by default
}

}  // namespace
}  // namespace tessaphon::vst3_host
