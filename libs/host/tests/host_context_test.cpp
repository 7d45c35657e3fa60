#include "tessaphon/host/host_context.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "tessaphon/base/thread_name.hpp"
#include "tessaphon/host/host_files.hpp"
#include "tessaphon/host/host_services.hpp"
#include "tessaphon/host/host_storage.hpp"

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
