#include "tessaphon/host/host_context.hpp"

#include <atomic>

#include "tessaphon/host/host_files.hpp"
#include "tessaphon/host/host_services.hpp"
#include "tessaphon/host/host_storage.hpp"
#include "tessaphon/i18n/catalog_set.hpp"

namespace tessaphon::host {
namespace {

std::atomic<std::uint64_t> next_instance_number{1};

template <typename Service, typename Default>
std::shared_ptr<Service> or_default(std::shared_ptr<Service> given) {
  if (given) return given;
  return std::make_shared<Default>();
}

}  // namespace

std::shared_ptr<const HostContext> new_host_context(HostContextOptions options) {
  auto context = std::make_shared<HostContext>();
  context->app_id = std::move(options.app_id);
  context->app_name = std::move(options.app_name);
  context->app_version = std::move(options.app_version);
  context->storage = or_default<HostStorage, MemoryStorage>(std::move(options.storage));
  context->text_source = or_default<TextSource, PlainTextSource>(std::move(options.text_source));
  context->task_spawner =
      or_default<TaskSpawner, ThreadSpawner>(std::move(options.task_spawner));
  context->host_files = or_default<HostFiles, DefaultHostFiles>(std::move(options.host_files));
  context->icon_png = options.icon_png;
  context->translations = std::move(options.translations);
  context->language = options.language;
  // Negotiation runs only for a set given without an explicit language.
  if (context->translations && !context->language)
    context->language = context->translations->negotiated_language();
  context->instance_number = next_instance_number.fetch_add(1);
  return context;
}

}  // namespace tessaphon::host
