#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "tessaphon/plugin_abi/vst3/controller.hpp"
#include "tessaphon/plugin_abi/vst3/editor.hpp"
#include "tessaphon/plugin_abi/vst3/factory.hpp"
#include "tessaphon/plugin_abi/vst3/processing.hpp"

namespace tessaphon::plugin_abi::vst3 {
namespace {

struct NamedId {
  const char* name;
  Uid uid;
};

const NamedId kIds[] = {
    {"FUnknown", FUnknown::iid},
    {"IBStream", IBStream::iid},
    {"IPluginBase", IPluginBase::iid},
    {"IPluginFactory", IPluginFactory::iid},
    {"IPluginFactory2", IPluginFactory2::iid},
    {"IComponent", IComponent::iid},
    {"IAudioProcessor", IAudioProcessor::iid},
    {"IParamValueQueue", IParamValueQueue::iid},
    {"IParameterChanges", IParameterChanges::iid},
    {"IEventList", IEventList::iid},
    {"IComponentHandler", IComponentHandler::iid},
    {"IEditController", IEditController::iid},
    {"IMidiMapping", IMidiMapping::iid},
    {"IHostApplication", IHostApplication::iid},
    {"IAttributeList", IAttributeList::iid},
    {"IMessage", IMessage::iid},
    {"IConnectionPoint", IConnectionPoint::iid},
    {"IPlugView", IPlugView::iid},
    {"IPlugFrame", IPlugFrame::iid},
    {"IEventHandler", IEventHandler::iid},
    {"ITimerHandler", ITimerHandler::iid},
    {"IRunLoop", IRunLoop::iid},
};

TEST(Vst3Ids, WordsAreLaidOutMostSignificantByteFirst) {
  const Uid uid = make_uid(0x01020304, 0xA0B0C0D0, 0, 0xFFFFFFFF);
  const unsigned char expected[16] = {1, 2, 3, 4, 0xA0, 0xB0, 0xC0, 0xD0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(static_cast<unsigned char>(uid[i]), expected[i]) << i;
  EXPECT_TRUE(uid_equals(uid.data(), uid));
  EXPECT_FALSE(uid_equals(nullptr, uid));
  EXPECT_FALSE(uid_equals(FUnknown::iid.data(), uid));
}

TEST(Vst3Ids, EveryIdIsDistinct) {
  std::map<Uid, std::string> seen;
  for (const NamedId& id : kIds) {
    EXPECT_TRUE(seen.emplace(id.uid, id.name).second) << id.name << " repeats " << seen[id.uid];
  }
}

// The published interface headers, when this checkout sits beside them.
std::filesystem::path reference_folder() {
  std::error_code error;
  for (auto folder = std::filesystem::current_path(error); !folder.empty(); folder = folder.parent_path()) {
    const auto candidate = folder / "shared" / "reference" / "vst3-pluginterfaces-3.7.14";
    if (std::filesystem::is_directory(candidate, error)) return candidate;
    if (folder == folder.parent_path()) break;
  }
  return {};
}

// Every identifier declared in the published headers: name -> its four words.
std::map<std::string, Uid> published_ids(const std::filesystem::path& folder) {
  std::map<std::string, Uid> ids;
  const std::regex line(
      R"(DECLARE_CLASS_IID\s*\(\s*(\w+)\s*,\s*0x([0-9A-Fa-f]+)\s*,\s*0x([0-9A-Fa-f]+)\s*,\s*0x([0-9A-Fa-f]+)\s*,\s*0x([0-9A-Fa-f]+)\s*\))");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().extension() != ".h") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string content = text.str();
    for (std::sregex_iterator it(content.begin(), content.end(), line), end; it != end; ++it) {
      const auto word = [&](int i) { return static_cast<std::uint32_t>(std::stoul((*it)[i].str(), nullptr, 16)); };
      ids[(*it)[1].str()] = make_uid(word(2), word(3), word(4), word(5));
    }
  }
  return ids;
}

TEST(Vst3Ids, MatchThePublishedHeaders) {
  const auto folder = reference_folder();
  if (folder.empty()) GTEST_SKIP() << "the published VST3 interface headers are not beside this checkout";
  const auto published = published_ids(folder);
  for (const NamedId& id : kIds) {
    const auto it = published.find(id.name);
    ASSERT_NE(it, published.end()) << id.name;
    EXPECT_EQ(it->second, id.uid) << id.name;
  }
}

TEST(Vst3Ids, ResultCodesAndConstantsAreTheLinuxOnes) {
  EXPECT_EQ(kNoInterface, -1);
  EXPECT_EQ(kResultOk, 0);
  EXPECT_EQ(kResultFalse, 1);
  EXPECT_EQ(kInvalidArgument, 2);
  EXPECT_EQ(kOutOfMemory, 6);
  EXPECT_EQ(kSpeakerM, 0x80000u);
  EXPECT_EQ(kStereo, 3u);
  EXPECT_EQ(kLatencyChanged, 8);
  EXPECT_EQ(std::string(kVstAudioEffectClass).size(), 18u);
}

}  // namespace
}  // namespace tessaphon::plugin_abi::vst3
