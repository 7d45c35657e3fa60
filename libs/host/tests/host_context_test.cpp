#include "tessaphon/host/host_context.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "tessaphon/base/testing/scoped_env_var.hpp"
#include "tessaphon/base/thread_name.hpp"
#include "tessaphon/host/host_files.hpp"
#include "tessaphon/host/host_services.hpp"
#include "tessaphon/host/host_storage.hpp"
#include "tessaphon/i18n/catalog_set.hpp"

using namespace tessaphon::host;

TEST(HostContext, MissingServicesBecomeTheBuiltInDefaults) {
  static const std::uint8_t icon[] = {0x89, 'P', 'N', 'G'};
  HostContextOptions options;
  options.app_id = "tessaphon";
  options.app_name = "Tessaphon";
  options.app_version = "0.21.0";
  options.icon_png = icon;
  const auto first = new_host_context(options);
  const auto second = new_host_context(options);

  EXPECT_EQ(first->app_id, "tessaphon");
  EXPECT_EQ(first->app_name, "Tessaphon");
  EXPECT_EQ(first->app_version, "0.21.0");
  EXPECT_EQ(first->icon_png.data(), icon) << "the icon is shared, not copied";
  EXPECT_NE(dynamic_cast<MemoryStorage*>(first->storage.get()), nullptr);
  EXPECT_NE(dynamic_cast<PlainTextSource*>(first->text_source.get()), nullptr);
  EXPECT_NE(dynamic_cast<ThreadSpawner*>(first->task_spawner.get()), nullptr);
  EXPECT_NE(dynamic_cast<DefaultHostFiles*>(first->host_files.get()), nullptr);
  EXPECT_EQ(first->translations, nullptr);
  EXPECT_EQ(first->language, std::nullopt);
  EXPECT_EQ(second->instance_number, first->instance_number + 1);
  EXPECT_NE(first->storage, second->storage) << "each context gets its own defaults";
}

TEST(HostContext, GivenServicesAndLanguageAreKept) {
  HostContextOptions options;
  auto storage = std::make_shared<MemoryStorage>();
  auto files = std::make_shared<DefaultHostFiles>();
  options.storage = storage;
  options.host_files = files;
  options.language = 3;
  const auto context = new_host_context(options);
  EXPECT_EQ(context->storage, storage);
  EXPECT_EQ(context->host_files, files);
  EXPECT_EQ(context->language, 3u);
}

TEST(HostContext, ASetWithoutLanguageTakesItsNegotiatedIndex) {
  using tessaphon::base::testing::ScopedEnvVar;
  namespace i18n = tessaphon::i18n;
  const ScopedEnvVar language("LANGUAGE", "fr_FR"), all("LC_ALL", nullptr);
  auto make_set = [] {
    std::vector<i18n::LocaleCatalog> list(3);
    list[0].tag = "en";
    list[1].tag = "pseudo";
    list[2].tag = "fr";
    list[2].auto_select = true;
    return std::make_shared<i18n::CatalogSet>(std::move(list));
  };
  HostContextOptions negotiated;
  negotiated.translations = make_set();
  EXPECT_EQ(new_host_context(negotiated)->language, 2u);

  HostContextOptions explicit_index;
  explicit_index.translations = make_set();
  explicit_index.language = 1;
  const auto context = new_host_context(explicit_index);
  EXPECT_EQ(context->language, 1u);
  // The explicit index never triggers negotiation: a later request reads the environment then.
  const ScopedEnvVar later("LANGUAGE", "en");
  EXPECT_EQ(context->translations->negotiated_language(), 0u);
}

TEST(MemoryStorage, KeepsCopiesOfTablesByName) {
  MemoryStorage storage;
  EXPECT_EQ(storage.load_table("remembered"), std::nullopt);
  storage.store_table("remembered", toml::table{{"width", 640}, {"pane", toml::table{{"open", true}}}});
  EXPECT_EQ(storage.load_table("other"), std::nullopt);

  auto copy = storage.load_table("remembered");
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ((*copy)["width"].value<std::int64_t>(), 640);
  (*copy)["pane"].as_table()->insert_or_assign("open", false);
  EXPECT_EQ((*storage.load_table("remembered"))["pane"]["open"].value<bool>(), true)
      << "changing a loaded copy leaves the stored table alone";

  storage.store_table("remembered", toml::table{{"width", 800}});
  const auto replaced = storage.load_table("remembered");
  ASSERT_TRUE(replaced.has_value());
  EXPECT_EQ(*replaced, (toml::table{{"width", 800}}));
}

TEST(PlainTextSource, AnswersTheSecondTextAndNothingElse) {
  PlainTextSource source;
  EXPECT_EQ(source.pick_text("a", "b"), "b");
  EXPECT_EQ(source.maybe_text(), std::nullopt);
}

TEST(ThreadSpawner, RunsTheTaskOnANamedThread) {
  std::mutex mutex;
  std::condition_variable done;
  std::string seen_name;
  bool ran = false;
  ThreadSpawner spawner;
  spawner.spawn_task("host-task", [&] {
    std::lock_guard lock(mutex);
    seen_name = tessaphon::base::current_thread_name();
    ran = true;
    done.notify_one();
  });
  std::unique_lock lock(mutex);
  done.wait(lock, [&] { return ran; });
  EXPECT_EQ(seen_name, "host-task");
}
