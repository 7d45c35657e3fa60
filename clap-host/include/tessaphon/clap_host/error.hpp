#pragma once
// The one error value of the CLAP host, with the sentence shown for it wherever it is logged.
#include <string>

namespace tessaphon::clap_host {

struct ClapHostError {
  enum class Kind { Load, NotFound, Create, Process };
  Kind kind = Kind::Load;
  std::string subject;  // the plug-in path (Load) or id (NotFound, Create); empty for Process
  std::string message;  // empty for NotFound
  friend bool operator==(const ClapHostError&, const ClapHostError&) = default;
};

ClapHostError clap_load_error(std::string path, std::string message);
ClapHostError clap_not_found_error(std::string id);
ClapHostError clap_create_error(std::string plugin_id, std::string message);
ClapHostError clap_process_error(std::string message);

// "cannot load CLAP plugin <path>: <message>", "no CLAP plugin `<id>`",
// "cannot create CLAP plugin `<id>`: <message>", "CLAP processing: <message>".
std::string to_text(const ClapHostError& error);

}  // namespace tessaphon::clap_host
