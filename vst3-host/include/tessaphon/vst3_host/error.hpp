#pragma once
// The one error value of the VST3 host, with the sentence shown for it wherever it is logged.
#include <string>

namespace tessaphon::vst3_host {

struct Vst3Error {
  enum class Kind { Load, NotFound, Create, Processing };
  Kind kind = Kind::Load;
  std::string subject;  // the bundle path (Load) or the plug-in id (NotFound, Create); empty otherwise
  std::string reason;   // empty for NotFound
  friend bool operator==(const Vst3Error&, const Vst3Error&) = default;
};

Vst3Error load_error(std::string path, std::string reason);
Vst3Error not_found_error(std::string id);
Vst3Error create_error(std::string id, std::string reason);
Vst3Error processing_error(std::string reason);

// "cannot load VST3 plugin <path>: <reason>", "no VST3 plugin `<id>`",
// "cannot create VST3 plugin `<id>`: <reason>", "VST3 processing: <reason>".
std::string to_text(const Vst3Error& error);

}  // namespace tessaphon::vst3_host
