#pragma once
// The test plug-ins the build makes, their probes, and a scoped environment that points the CLAP
// search at chosen folders only.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "clap_probe.hpp"

namespace tessaphon::clap_host::testing {

// The folder holding every test plug-in of the build tree.
std::filesystem::path clap_test_folder();
// The plain-file test module, TessaphonTest.clap.
std::filesystem::path clap_test_file();
// The bundle folder TessaphonBundle.clap.
std::filesystem::path clap_test_bundle();
// One broken or unusual module, such as "no-entry".
std::filesystem::path clap_variant(std::string_view name);

// The probe of the module in `binary`, loading the binary for the life of the process first so
// that its probe outlives any unload by the host.
clap_test::ClapTestProbe& probe_of(const std::filesystem::path& binary);

// A fresh empty folder under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Sets HOME to an empty folder and CLAP_PATH to the given text for its life, then restores both.
class ScopedClapPath {
 public:
  explicit ScopedClapPath(const std::string& clap_path);
  ~ScopedClapPath();
  ScopedClapPath(const ScopedClapPath&) = delete;
  ScopedClapPath& operator=(const ScopedClapPath&) = delete;

 private:
  TempFolder home_;
  std::optional<std::string> old_home_;
  std::optional<std::string> old_path_;
};

}  // namespace tessaphon::clap_host::testing
