#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace tessaphon::i18n {
class CatalogSet;  // the shared translation service
}  // namespace tessaphon::i18n

namespace tessaphon::host {

class HostStorage;
class TextSource;
class TaskSpawner;
class HostFiles;

// What a host says about itself when it builds its context; a missing service is replaced by
// the built-in default.
struct HostContextOptions {
  std::optional<std::size_t> language;  // a language index of the translation service
  std::string app_id;
  std::string app_name;
  std::string app_version;
  std::span<const std::uint8_t> icon_png;  // program data that lives as long as the program
  std::shared_ptr<i18n::CatalogSet> translations;
  std::shared_ptr<HostStorage> storage;
  std::shared_ptr<TextSource> text_source;
  std::shared_ptr<TaskSpawner> task_spawner;
  std::shared_ptr<HostFiles> host_files;
};

// The one record through which the UI runtime learns about its host. Shared and never changed
// after it is built; the services guard their own state.
struct HostContext {
  std::string app_id;
  std::string app_name;
  std::string app_version;
  std::shared_ptr<HostStorage> storage;
  std::shared_ptr<TextSource> text_source;
  std::shared_ptr<TaskSpawner> task_spawner;
  std::shared_ptr<HostFiles> host_files;
  std::span<const std::uint8_t> icon_png;
  std::shared_ptr<i18n::CatalogSet> translations;
  std::optional<std::size_t> language;
  std::uint64_t instance_number = 0;  // 1 for the first context of the process, then 2, ...
};

std::shared_ptr<const HostContext> new_host_context(HostContextOptions options);

}  // namespace tessaphon::host
