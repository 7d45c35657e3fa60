#include "tessaphon/clap_host/error.hpp"

#include <utility>

namespace tessaphon::clap_host {

ClapHostError clap_load_error(std::string path, std::string message) {
  return {ClapHostError::Kind::Load, std::move(path), std::move(message)};
}

ClapHostError clap_not_found_error(std::string id) { return {ClapHostError::Kind::NotFound, std::move(id), {}}; }

ClapHostError clap_create_error(std::string plugin_id, std::string message) {
  return {ClapHostError::Kind::Create, std::move(plugin_id), std::move(message)};
}

ClapHostError clap_process_error(std::string message) {
  return {ClapHostError::Kind::Process, {}, std::move(message)};
}

std::string to_text(const ClapHostError& error) {
  switch (error.kind) {
    case ClapHostError::Kind::Load: return "cannot load CLAP plugin " + error.subject + ": " + error.message;
    case ClapHostError::Kind::NotFound: return "no CLAP plugin `" + error.subject + "`";
    case ClapHostError::Kind::Create: return "cannot create CLAP plugin `" + error.subject + "`: " + error.message;
    case ClapHostError::Kind::Process: return "CLAP processing: " + error.message;
  }
  return {};
}

}  // namespace tessaphon::clap_host
