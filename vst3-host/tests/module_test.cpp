#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "test_plugin_access.hpp"

namespace tessaphon::vst3_host {
namespace {

namespace fs = std::filesystem;

// Keeps a module mapped while the host opens and closes it, so its probe can still be read.
struct HeldModule {
  explicit HeldModule(const fs::path& binary) : handle(dlopen(binary.c_str(), RTLD_NOW)) {}
  ~HeldModule() {
    if (handle != nullptr) dlclose(handle);
  }
  vst3_test::TestProbe& probe() const {
    return *reinterpret_cast<vst3_test::TestProbe* (*)()>(dlsym(handle, "tessaphon_test_probe"))();
  }
  void* handle;
};

TEST(Vst3Modules, RefusalsSayWhy) {
  testing::TempFolder folder;
  const struct {
    const char* module;
    const char* reason;  // the start of the reason
    int exits;
  } cases[] = {
      {"EntryRefuses", "ModuleEntry failed", 0},
      {"NoFactory", "not a VST3 plugin (no GetPluginFactory): dlsym failed: ", 1},
      {"NullFactory", "GetPluginFactory returned null", 1},
  };
  for (const auto& c : cases) {
    const auto bundle = testing::make_bundle_copy(folder.path(), std::string(c.module) + ".vst3", c.module);
    HeldModule held(bundle / "Contents" / "x86_64-linux" / (std::string(c.module) + ".so"));
    ASSERT_NE(held.handle, nullptr);
    const auto loaded = vst3_load_module(bundle);
    ASSERT_FALSE(loaded) << c.module;
    EXPECT_EQ(loaded.error().kind, Vst3Error::Kind::Load);
    EXPECT_TRUE(loaded.error().reason.starts_with(c.reason)) << loaded.error().reason;
    EXPECT_EQ(to_text(loaded.error()), "cannot load VST3 plugin " + bundle.string() + ": " + loaded.error().reason);
    EXPECT_EQ(held.probe().module_entries, 1) << c.module;
    EXPECT_EQ(held.probe().module_exits, c.exits) << c.module;
  }
  const auto empty = folder.path() / "Empty.vst3";
  fs::create_directories(empty / "Contents" / "x86_64-linux");
  EXPECT_EQ(vst3_load_module(empty).error(), load_error(empty.string(), "no loadable binary"));
  const auto garbage = folder.path() / "Garbage.vst3";
  std::ofstream(garbage) << "not a shared library";
  const auto refused = vst3_load_module(garbage);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().reason.starts_with("dlopen failed: ")) << refused.error().reason;
}

TEST(Vst3Modules, AModuleWithoutEntryLoadsWithoutAnExit) {
  testing::TempFolder folder;
  const auto bundle = testing::make_bundle_copy(folder.path(), "Plain.vst3", "NoModuleEntry");
  const auto loaded = vst3_load_module(bundle);
  ASSERT_TRUE(loaded) << to_text(loaded.error());
  EXPECT_EQ((*loaded)->exit_entry, nullptr);
  EXPECT_NE((*loaded)->factory, nullptr);
}

TEST(Vst3Modules, OneLoadPerBundleHoweverItIsSpelled) {
  testing::TempFolder folder;
  const auto bundle = testing::make_bundle_copy(folder.path(), "Twice.vst3");
  const auto first = vst3_load_module(bundle);
  ASSERT_TRUE(first);
  const auto second = vst3_load_module(fs::path(folder.path().string() + "//Twice.vst3/"));
  ASSERT_TRUE(second);
  EXPECT_EQ(first->get(), second->get());
  EXPECT_EQ(loaded_probe(bundle / "Contents" / "x86_64-linux" / "Twice.so")->module_entries, 1);
  EXPECT_FALSE((*first)->loaded_on_module_thread);
}

TEST(Vst3Modules, ABundleThatIsOneFileIsItsOwnBinary) {
  testing::TempFolder folder;
  const auto file = folder.path() / "Solo.vst3";
  fs::copy_file(testing::test_bundle_binary("TessaphonTestPlugins"), file);
  EXPECT_EQ(bundle_binary(file), file);
  EXPECT_TRUE(vst3_load_module(file));
}

TEST(Vst3Modules, TheBinaryIsNamedAfterTheBundleElseTheFirstSharedLibrary) {
  testing::TempFolder folder;
  const auto binaries = folder.path() / "Pick.vst3" / "Contents" / "x86_64-linux";
  fs::create_directories(binaries);
  std::ofstream(binaries / "b.so") << "b";
  std::ofstream(binaries / "a.SO") << "a";
  std::ofstream(binaries / "c.txt") << "c";
  EXPECT_EQ(bundle_binary(folder.path() / "Pick.vst3"), binaries / "a.SO");
  std::ofstream(binaries / "Pick.so") << "p";
  EXPECT_EQ(bundle_binary(folder.path() / "Pick.vst3"), binaries / "Pick.so");
  EXPECT_EQ(bundle_binary(folder.path() / "Nothing.vst3"), std::nullopt);
}

TEST(Vst3Modules, OtherThreadsLoadThroughTheModuleThread) {
  testing::TempFolder folder;
  const auto bundle = testing::make_bundle_copy(folder.path(), "Worker.vst3");
  std::expected<ModuleRef, Vst3Error> loaded = std::unexpected(Vst3Error{});
  std::thread([&] { loaded = vst3_load_module(bundle); }).join();
  ASSERT_TRUE(loaded);
  EXPECT_TRUE((*loaded)->loaded_on_module_thread);
  EXPECT_STREQ(loaded_probe(bundle / "Contents" / "x86_64-linux" / "Worker.so")->entry_thread, "vst3-modules");
}

// Shutdown happens once per process: each case runs in a child process of its own and exits 0
// when every check held, printing the first that failed.
[[noreturn]] void finish(const char* failure) {
  if (failure != nullptr) std::fprintf(stderr, "%s\n", failure);
  std::_Exit(failure == nullptr ? 0 : 1);
}

void shutdown_exits_modules_where_they_entered() {
  testing::TempFolder folder;
  const auto main_bundle = testing::make_bundle_copy(folder.path(), "Main.vst3");
  const auto worker_bundle = testing::make_bundle_copy(folder.path(), "Worker.vst3");
  const auto held_bundle = testing::make_bundle_copy(folder.path(), "Held.vst3");
  const auto kept_bundle = testing::make_bundle_copy(folder.path(), "Kept.vst3");
  if (!vst3_load_module(main_bundle)) finish("main load");
  std::thread([&] { (void)vst3_load_module(worker_bundle); }).join();
  auto held = vst3_load_module(held_bundle);
  auto kept = vst3_load_module(kept_bundle);
  if (!held || !kept) finish("held or kept load");
  (*kept)->keep_loaded = true;
  kept->reset();
  const auto probe = [&](const fs::path& bundle) {
    return loaded_probe(bundle / "Contents" / "x86_64-linux" / (bundle.stem().string() + ".so"));
  };
  vst3_shutdown();
  vst3_shutdown();
  if (probe(main_bundle)->module_exits != 1) finish("main module not exited once");
  if (std::string(probe(main_bundle)->exit_thread) != probe(main_bundle)->entry_thread) finish("main exit thread");
  if (probe(worker_bundle)->module_exits != 1) finish("worker module not exited once");
  if (std::string(probe(worker_bundle)->exit_thread) != "vst3-modules") finish("worker exit thread");
  if (probe(held_bundle)->module_exits != 0) finish("a held module was exited");
  if (probe(kept_bundle)->module_exits != 0) finish("a kept module was exited");
  if (!vst3_load_module(held_bundle)) finish("a held module is no longer returned");
  const auto fresh = testing::make_bundle_copy(folder.path(), "Fresh.vst3");
  const auto late = vst3_load_module(fresh);
  if (late || late.error().reason != "plugin hosting has shut down") finish("a late load did not fail");
  finish(nullptr);
}

void shutdown_elsewhere_keeps_main_thread_modules() {
  testing::TempFolder folder;
  const auto bundle = testing::make_bundle_copy(folder.path(), "Main.vst3");
  if (!vst3_load_module(bundle)) finish("load");
  std::thread([] { vst3_shutdown(); }).join();
  if (loaded_probe(bundle / "Contents" / "x86_64-linux" / "Main.so")->module_exits != 0) finish("exited");
  if (!vst3_load_module(bundle)) finish("no longer cached");
  finish(nullptr);
}

void shutdown_gives_up_on_a_hanging_module_thread() {
  testing::TempFolder folder;
  const auto bundle = testing::make_bundle_copy(folder.path(), "Hang.vst3", "HangingExit");
  std::thread([&] { (void)vst3_load_module(bundle); }).join();
  const auto start = std::chrono::steady_clock::now();
  vst3_shutdown();
  const auto waited = std::chrono::steady_clock::now() - start;
  if (waited < std::chrono::milliseconds(4900)) finish("returned before the wait ended");
  if (waited > std::chrono::seconds(50)) finish("waited for the hanging exit");
  finish(nullptr);
}

TEST(Vst3ModuleShutdown, ExitsEachModuleOnTheKindOfThreadThatEnteredIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(shutdown_exits_modules_where_they_entered(), ::testing::ExitedWithCode(0), "");
}

TEST(Vst3ModuleShutdown, FromAnotherThreadLeavesMainThreadModulesLoaded) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(shutdown_elsewhere_keeps_main_thread_modules(), ::testing::ExitedWithCode(0), "");
}

TEST(Vst3ModuleShutdown, ReturnsAfterFiveSecondsWhenTheModuleThreadHangs) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(shutdown_gives_up_on_a_hanging_module_thread(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tessaphon::vst3_host
