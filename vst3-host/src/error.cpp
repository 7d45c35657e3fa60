#include "tessaphon/vst3_host/error.hpp"

#include <fmt/format.h>

#include <utility>

namespace tessaphon::vst3_host {

Vst3Error load_error(std::string path, std::string reason) {
  return {Vst3Error::Kind::Load, std::move(path), std::move(reason)};
}

Vst3Error not_found_error(std::string id) { return {Vst3Error::Kind::NotFound, std::move(id), {}}; }

Vst3Error create_error(std::string id, std::string reason) {
  return {Vst3Error::Kind::Create, std::move(id), std::move(reason)};
}

Vst3Error processing_error(std::string reason) { return {Vst3Error::Kind::Processing, {}, std::move(reason)}; }

std::string to_text(const Vst3Error& error) {
  switch (error.kind) {
    case Vst3Error::Kind::Load:
      return fmt::format("cannot load VST3 plugin {}: {}", error.subject, error.reason);
    case Vst3Error::Kind::NotFound:
      return fmt::format("no VST3 plugin `{}`", error.subject);
    case Vst3Error::Kind::Create:
      return fmt::format("cannot create VST3 plugin `{}`: {}", error.subject, error.reason);
    case Vst3Error::Kind::Processing:
      return fmt::format("VST3 processing: {}", error.reason);
  }
  return {};
}

}  // namespace tessaphon::vst3_host
