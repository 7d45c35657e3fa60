#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "tessaphon/plugin_abi/clap/core.hpp"
#include "tessaphon/plugin_abi/clap/extensions.hpp"
#include "tessaphon/plugin_abi/clap/process.hpp"

namespace tessaphon::plugin_abi::clap {
namespace {

// The published CLAP headers, when this checkout sits beside them.
std::filesystem::path clap_reference_folder() {
  std::error_code error;
  for (auto folder = std::filesystem::current_path(error); !folder.empty(); folder = folder.parent_path()) {
    const auto candidate = folder / "shared" / "reference" / "clap-1.2.10" / "include" / "clap";
    if (std::filesystem::is_directory(candidate, error)) return candidate;
    if (folder == folder.parent_path()) break;
  }
  return {};
}

// Every `NAME[] = "text"` string constant and every `NAME = number` or `NAME = 1 << n` enumerator.
struct Published {
  std::map<std::string, std::string> strings;
  std::map<std::string, long long> numbers;
};

Published read_published(const std::filesystem::path& folder) {
  Published out;
  const std::regex text(R"re((CLAP_\w+)\[\]\s*=\s*"([^"]*)")re");
  const std::regex number(R"re((CLAP_\w+)\s*=\s*(\d+)\s*(?:<<\s*(\d+))?\s*,)re");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().extension() != ".h") continue;
    std::ifstream in(entry.path());
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string content = buffer.str();
    for (std::sregex_iterator it(content.begin(), content.end(), text), end; it != end; ++it)
      out.strings[(*it)[1].str()] = (*it)[2].str();
    for (std::sregex_iterator it(content.begin(), content.end(), number), end; it != end; ++it) {
      long long value = std::stoll((*it)[2].str());
      if ((*it)[3].matched) value <<= std::stoll((*it)[3].str());
      out.numbers[(*it)[1].str()] = value;
    }
  }
  return out;
}

TEST(ClapAbi, IdsAndConstantsMatchThePublishedHeaders) {
  const auto folder = clap_reference_folder();
  if (folder.empty()) GTEST_SKIP() << "the published CLAP headers are not beside this checkout";
  const Published published = read_published(folder);
  const std::pair<const char*, const char*> strings[] = {
      {"CLAP_PLUGIN_FACTORY_ID", kPluginFactoryId}, {"CLAP_EXT_LOG", kExtLog},
      {"CLAP_EXT_GUI", kExtGui},                    {"CLAP_EXT_PARAMS", kExtParams},
      {"CLAP_EXT_AUDIO_PORTS", kExtAudioPorts},     {"CLAP_EXT_LATENCY", kExtLatency},
      {"CLAP_EXT_NOTE_PORTS", kExtNotePorts},       {"CLAP_EXT_STATE", kExtState},
      {"CLAP_EXT_RENDER", kExtRender},              {"CLAP_EXT_TIMER_SUPPORT", kExtTimerSupport},
      {"CLAP_EXT_POSIX_FD_SUPPORT", kExtPosixFdSupport}, {"CLAP_WINDOW_API_X11", kWindowApiX11},
  };
  for (const auto& [name, ours] : strings) {
    ASSERT_TRUE(published.strings.contains(name)) << name;
    EXPECT_EQ(published.strings.at(name), ours) << name;
  }
  const std::pair<const char*, long long> numbers[] = {
      {"CLAP_EVENT_NOTE_ON", kEventNoteOn},
      {"CLAP_EVENT_NOTE_OFF", kEventNoteOff},
      {"CLAP_EVENT_PARAM_VALUE", kEventParamValue},
      {"CLAP_EVENT_TRANSPORT", kEventTransport},
      {"CLAP_EVENT_MIDI", kEventMidi},
      {"CLAP_TRANSPORT_HAS_TEMPO", kTransportHasTempo},
      {"CLAP_TRANSPORT_HAS_TIME_SIGNATURE", kTransportHasTimeSignature},
      {"CLAP_TRANSPORT_IS_PLAYING", kTransportIsPlaying},
      {"CLAP_TRANSPORT_IS_RECORDING", kTransportIsRecording},
      {"CLAP_PROCESS_ERROR", kProcessError},
      {"CLAP_PARAM_IS_STEPPED", kParamIsStepped},
      {"CLAP_PARAM_IS_HIDDEN", kParamIsHidden},
      {"CLAP_PARAM_IS_READONLY", kParamIsReadonly},
      {"CLAP_PARAM_IS_ENUM", kParamIsEnum},
      {"CLAP_AUDIO_PORT_IS_MAIN", kAudioPortIsMain},
      {"CLAP_NOTE_DIALECT_CLAP", kNoteDialectClap},
      {"CLAP_NOTE_DIALECT_MIDI", kNoteDialectMidi},
      {"CLAP_POSIX_FD_READ", kPosixFdRead},
      {"CLAP_POSIX_FD_WRITE", kPosixFdWrite},
      {"CLAP_POSIX_FD_ERROR", kPosixFdError},
      {"CLAP_LOG_WARNING", kLogWarning},
      {"CLAP_LOG_FATAL", kLogFatal},
      {"CLAP_RENDER_OFFLINE", kRenderOffline},
  };
  for (const auto& [name, ours] : numbers) {
    ASSERT_TRUE(published.numbers.contains(name)) << name;
    EXPECT_EQ(published.numbers.at(name), ours) << name;
  }
}

}  // namespace
}  // namespace tessaphon::plugin_abi::clap
