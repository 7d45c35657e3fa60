// The test plug-ins of the VST3 host, all in one module:
//   Test Gain: one gain parameter, a component state, a latency that can change;
//   Test Synth: an instrument with an event input, a MIDI controller mapping and a list parameter;
//   Test Split: a component whose controller is a separate class, connected through messages;
//   Test Editor: an editor view that attaches, registers a timer and a descriptor, and resizes;
//   a class without a name that cannot be created, and a controller class that is not listed.
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "probe.hpp"
#include "tessaphon/plugin_abi/vst3/controller.hpp"
#include "tessaphon/plugin_abi/vst3/editor.hpp"
#include "tessaphon/plugin_abi/vst3/factory.hpp"
#include "tessaphon/plugin_abi/vst3/processing.hpp"
#include "test_view.hpp"

namespace abi = tessaphon::plugin_abi::vst3;
using tessaphon::vst3_test::make_test_view;
using tessaphon::vst3_test::RefCounted;
using tessaphon::vst3_test::TestProbe;

namespace {

TestProbe g_probe{};

constexpr abi::Uid kGainId = abi::make_uid(0x54455354, 0x4741494E, 0x00000001, 0x00000001);
constexpr abi::Uid kSynthId = abi::make_uid(0x54455354, 0x53594E54, 0x00000001, 0x00000002);
constexpr abi::Uid kSplitId = abi::make_uid(0x54455354, 0x53504C54, 0x00000001, 0x00000003);
constexpr abi::Uid kSplitControllerId = abi::make_uid(0x54455354, 0x53504C54, 0x00000002, 0x00000004);
constexpr abi::Uid kEditorId = abi::make_uid(0x54455354, 0x45444954, 0x00000001, 0x00000005);
constexpr abi::Uid kNamelessId = abi::make_uid(0x54455354, 0x4E4F4E45, 0x00000001, 0x00000006);

enum class Kind { Gain, Synth, Split, Editor };

void copy_text(char* field, std::size_t size, const char* text) {
  std::memset(field, 0, size);
  std::strncpy(field, text, size - 1);
}

void copy_text16(abi::char16* field, const char* text) {
  std::size_t i = 0;
  for (; text[i] != 0 && i < 127; ++i) field[i] = static_cast<abi::char16>(static_cast<unsigned char>(text[i]));
  field[i] = 0;
}

void record_thread(char* into) {
  char name[32] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  std::memcpy(into, name, sizeof name);
}

struct Param {
  abi::ParamID id;
  const char* title;
  const char* units;
  int steps;
  double default_value;
  int flags;
  double scale;  // plain = normalized * scale; 0 answers NaN
};

constexpr Param kGainParams[] = {{7, "Gain", "x", 0, 0.5, abi::ParameterInfo::kCanAutomate, 2.0}};
constexpr Param kSynthParams[] = {
    {1, "Volume", " % ", 0, 0.8, abi::ParameterInfo::kCanAutomate, 100.0},
    {2, "Bend", "", 0, 0.5, abi::ParameterInfo::kCanAutomate, 1.0},
    {3, "Wave", "", 3, 0.0, abi::ParameterInfo::kIsList, 3.0},
    {42, "", "Hz/s", 0, 0.25, 0, 0.0},
    {99, "Hidden", "", 0, 0.0, abi::ParameterInfo::kIsHidden, 1.0},
    {100, "Bypass", "", 1, 0.0, abi::ParameterInfo::kIsBypass, 1.0},
};
constexpr Param kSplitParams[] = {{5, "Mix", "%", 0, 0.3, abi::ParameterInfo::kCanAutomate, 1.0}};
constexpr Param kEditorParams[] = {
    {11, "Level", "Hz", 0, 0.5, abi::ParameterInfo::kCanAutomate, 1.0},
    {12, "Depth", "%", 0, 0.5, abi::ParameterInfo::kCanAutomate, 1.0},
    {13, "Freq", "hz", 1, 0.0, abi::ParameterInfo::kCanAutomate, 1.0},
};
constexpr const char* kWaveNames[] = {"Saw", "Square", "Sine", "Noise"};

// The parameter table and values that the controller side of every test plug-in shares.
struct ParamSet {
  const Param* params = nullptr;
  int count = 0;
  double values[8] = {};

  void init(const Param* p, int n) {
    params = p;
    count = n;
    for (int i = 0; i < n; ++i) values[i] = p[i].default_value;
  }
  int index(abi::ParamID id) const {
    for (int i = 0; i < count; ++i) {
      if (params[i].id == id) return i;
    }
    return -1;
  }
};

// Shared parts of the controller interface; the owner supplies the parameter set.
class ControllerPart : public abi::IEditController {
 public:
  abi::tresult setComponentState(abi::IBStream* state) override {
    ++g_probe.component_states_to_controller;
    double gain = 0.0;
    abi::int32 read = 0;
    if (state != nullptr && state->read(&gain, sizeof gain, &read) == abi::kResultOk && read == sizeof gain &&
        params_.count > 0) {
      params_.values[0] = gain;
    }
    return abi::kResultOk;
  }
  abi::tresult setState(abi::IBStream* state) override {
    char bytes[64];
    abi::int32 read = 0;
    if (state != nullptr) state->read(bytes, sizeof bytes, &read);
    g_probe.controller_set_state_bytes = read;
    return abi::kResultOk;
  }
  abi::tresult getState(abi::IBStream* state) override {
    if (g_probe.controller_state_fails) return abi::kResultFalse;
    char tag[4] = {'C', 'T', 'R', 'L'};
    return state->write(tag, 4, nullptr);
  }
  abi::int32 getParameterCount() override { return params_.count; }
  abi::tresult getParameterInfo(abi::int32 index, abi::ParameterInfo& info) override {
    if (index < 0 || index >= params_.count) return abi::kInvalidArgument;
    const Param& p = params_.params[index];
    std::memset(&info, 0, sizeof info);
    info.id = p.id;
    copy_text16(info.title, p.title);
    copy_text16(info.shortTitle, p.title);
    copy_text16(info.units, p.units);
    info.stepCount = p.steps;
    info.defaultNormalizedValue = p.default_value;
    info.flags = p.flags;
    return abi::kResultOk;
  }
  abi::tresult getParamStringByValue(abi::ParamID id, abi::ParamValue value, abi::String128 text) override {
    const int i = params_.index(id);
    if (i < 0) return abi::kInvalidArgument;
    char buffer[64];
    if (id == 3) {
      std::snprintf(buffer, sizeof buffer, "%s", kWaveNames[std::clamp(static_cast<int>(std::lround(value * 3)), 0, 3)]);
    } else if (id == 11) {
      std::snprintf(buffer, sizeof buffer, "  %.2f hz ", value);
    } else if (id == 13) {
      std::snprintf(buffer, sizeof buffer, "   ");
    } else {
      std::snprintf(buffer, sizeof buffer, "%.0f", value * 100);
    }
    copy_text16(text, buffer);
    return abi::kResultOk;
  }
  abi::tresult getParamValueByString(abi::ParamID, abi::char16*, abi::ParamValue&) override {
    return abi::kNotImplemented;
  }
  abi::ParamValue normalizedParamToPlain(abi::ParamID id, abi::ParamValue value) override {
    const int i = params_.index(id);
    if (i < 0 || params_.params[i].scale == 0.0) return std::nan("");
    return value * params_.params[i].scale;
  }
  abi::ParamValue plainParamToNormalized(abi::ParamID id, abi::ParamValue value) override {
    const int i = params_.index(id);
    if (i < 0 || params_.params[i].scale == 0.0) return std::nan("");
    return value / params_.params[i].scale;
  }
  abi::ParamValue getParamNormalized(abi::ParamID id) override {
    const int i = params_.index(id);
    return i < 0 ? 0.0 : params_.values[i];
  }
  abi::tresult setParamNormalized(abi::ParamID id, abi::ParamValue value) override {
    const int i = params_.index(id);
    if (i < 0) return abi::kInvalidArgument;
    params_.values[i] = value;
    return abi::kResultOk;
  }
  abi::tresult setComponentHandler(abi::IComponentHandler* handler) override {
    if (handler != nullptr) handler->addRef();
    if (handler_ != nullptr) handler_->release();
    handler_ = handler;
    return abi::kResultOk;
  }

 protected:
  ParamSet params_;
  abi::IComponentHandler* handler_ = nullptr;
};

// The component (and, except for the split plug-in, its own controller).
class TestPlugin final : public abi::IComponent,
                         public abi::IAudioProcessor,
                         public ControllerPart,
                         public abi::IMidiMapping,
                         public abi::IConnectionPoint,
                         RefCounted {
 public:
  explicit TestPlugin(Kind kind) : kind_(kind) {
    switch (kind) {
      case Kind::Gain: params_.init(kGainParams, 1); break;
      case Kind::Synth: params_.init(kSynthParams, 6); break;
      case Kind::Split: params_.init(kSplitParams, 1); break;
      case Kind::Editor: params_.init(kEditorParams, 3); break;
    }
  }
  ~TestPlugin() { setComponentHandler(nullptr); }

  abi::tresult queryInterface(const char* iid, void** obj) override {
    void* answer = nullptr;
    if (abi::uid_equals(iid, abi::FUnknown::iid) || abi::uid_equals(iid, abi::IPluginBase::iid) ||
        abi::uid_equals(iid, abi::IComponent::iid)) {
      answer = static_cast<abi::IComponent*>(this);
    } else if (abi::uid_equals(iid, abi::IAudioProcessor::iid)) {
      answer = static_cast<abi::IAudioProcessor*>(this);
    } else if (abi::uid_equals(iid, abi::IEditController::iid) && kind_ != Kind::Split) {
      answer = static_cast<abi::IEditController*>(this);
    } else if (abi::uid_equals(iid, abi::IMidiMapping::iid) && kind_ == Kind::Synth) {
      answer = static_cast<abi::IMidiMapping*>(this);
    } else if (abi::uid_equals(iid, abi::IConnectionPoint::iid) && kind_ == Kind::Split) {
      answer = static_cast<abi::IConnectionPoint*>(this);
    }
    *obj = answer;
    if (answer == nullptr) return abi::kNoInterface;
    add();
    return abi::kResultOk;
  }
  abi::uint32 addRef() override { return add(); }
  abi::uint32 release() override {
    const abi::uint32 left = drop();
    if (left == 0) delete this;
    return left;
  }

  // IPluginBase, shared by component and controller
  abi::tresult initialize(abi::FUnknown* context) override {
    abi::IHostApplication* host = abi::query<abi::IHostApplication>(context);
    if (host == nullptr) return abi::kResultFalse;
    host->release();
    return abi::kResultOk;
  }
  abi::tresult terminate() override {
    ++g_probe.terminations;
    return abi::kResultOk;
  }

  // IComponent
  abi::tresult getControllerClassId(char* class_id) override {
    if (kind_ != Kind::Split) return abi::kResultFalse;
    std::memcpy(class_id, kSplitControllerId.data(), 16);
    return abi::kResultOk;
  }
  abi::tresult setIoMode(abi::int32) override { return abi::kResultOk; }
  abi::int32 getBusCount(abi::MediaType type, abi::BusDirection direction) override {
    if (type == abi::kEvent) return kind_ == Kind::Synth && direction == abi::kInput ? 1 : 0;
    if (direction == abi::kInput) return kind_ == Kind::Synth ? 0 : 1 + g_probe.extra_input_buses;
    return 1;
  }
  abi::tresult getBusInfo(abi::MediaType, abi::BusDirection, abi::int32, abi::BusInfo& info) override {
    std::memset(&info, 0, sizeof info);
    info.channelCount = 2;
    return abi::kResultOk;
  }
  abi::tresult getRoutingInfo(abi::RoutingInfo&, abi::RoutingInfo&) override { return abi::kNotImplemented; }
  abi::tresult activateBus(abi::MediaType type, abi::BusDirection direction, abi::int32 index,
                           abi::TBool state) override {
    if (index >= 16) {
      if (state != 0) ++g_probe.inactive_bus_calls;  // only bus 0 may ever be switched on
      return abi::kResultOk;
    }
    const std::uint64_t bit = std::uint64_t{1} << (type * 32 + direction * 16 + index);
    if (state != 0) {
      g_probe.activated_buses |= bit;
    } else {
      g_probe.activated_buses &= ~bit;
    }
    return abi::kResultOk;
  }
  abi::tresult setActive(abi::TBool state) override {
    ++(state != 0 ? g_probe.set_active_on : g_probe.set_active_off);
    return abi::kResultOk;
  }
  abi::tresult setState(abi::IBStream* state) override {
    if (g_probe.component_refuses_state) return abi::kResultFalse;
    char bytes[256];
    abi::int32 read = 0;
    state->read(bytes, sizeof bytes, &read);
    g_probe.component_set_state_bytes = read;
    if (read == sizeof(double)) std::memcpy(&gain_, bytes, sizeof gain_);
    return abi::kResultOk;
  }
  abi::tresult getState(abi::IBStream* state) override {
    if (g_probe.component_state_fails) return abi::kResultFalse;
    double gain = kind_ == Kind::Gain ? params_.values[0] : gain_;
    return state->write(&gain, sizeof gain, nullptr);
  }

  // IAudioProcessor
  abi::tresult setBusArrangements(abi::SpeakerArrangement* inputs, abi::int32 input_count,
                                  abi::SpeakerArrangement* outputs, abi::int32 output_count) override {
    ++g_probe.arrangement_requests;
    const abi::SpeakerArrangement wanted = input_count > 0 ? inputs[0] : output_count > 0 ? outputs[0] : 0;
    g_probe.last_arrangement = wanted;
    if (g_probe.refuse_arrangements == 2) return abi::kResultFalse;
    if (g_probe.refuse_arrangements == 1 && wanted == abi::kSpeakerM) return abi::kResultFalse;
    arrangement_ = wanted;
    return abi::kResultOk;
  }
  abi::tresult getBusArrangement(abi::BusDirection, abi::int32 index, abi::SpeakerArrangement& arrangement) override {
    arrangement = index == 0 ? arrangement_ : abi::kStereo;
    return abi::kResultOk;
  }
  abi::tresult canProcessSampleSize(abi::int32 size) override {
    return size == abi::kSample32 ? abi::kResultOk : abi::kResultFalse;
  }
  abi::uint32 getLatencySamples() override { return g_probe.latency; }
  abi::tresult setupProcessing(abi::ProcessSetup& setup) override {
    g_probe.process_mode = setup.processMode;
    announced_latency_ = g_probe.latency;
    return abi::kResultOk;
  }
  abi::tresult setProcessing(abi::TBool state) override {
    ++(state != 0 ? g_probe.set_processing_on : g_probe.set_processing_off);
    return abi::kResultOk;
  }
  abi::tresult process(abi::ProcessData& data) override {
    if (g_probe.process_calls < 16) g_probe.process_lengths[g_probe.process_calls] = data.numSamples;
    ++g_probe.process_calls;
    if (data.processContext != nullptr) {
      g_probe.context_state = data.processContext->state;
      g_probe.context_tempo = data.processContext->tempo;
      g_probe.context_project_samples = data.processContext->projectTimeSamples;
    }
    if (data.inputEvents != nullptr) {
      const abi::int32 count = data.inputEvents->getEventCount();
      for (abi::int32 i = 0; i < count && g_probe.event_count < 64; ++i) {
        abi::Event event{};
        if (data.inputEvents->getEvent(i, &event) != abi::kResultOk) continue;
        float value = event.type == abi::Event::kNoteOnEvent        ? event.noteOn.velocity
                      : event.type == abi::Event::kPolyPressureEvent ? event.polyPressure.pressure
                                                                     : 0.0f;
        int pitch = event.type == abi::Event::kNoteOnEvent ? event.noteOn.pitch : event.noteOff.pitch;
        g_probe.events[g_probe.event_count++] = {event.type, pitch, event.sampleOffset, value};
      }
    }
    double gain = params_.values[0] * 2.0;
    if (data.inputParameterChanges != nullptr) {
      const abi::int32 count = data.inputParameterChanges->getParameterCount();
      for (abi::int32 i = 0; i < count; ++i) {
        abi::IParamValueQueue* queue = data.inputParameterChanges->getParameterData(i);
        for (abi::int32 p = 0; queue != nullptr && p < queue->getPointCount(); ++p) {
          abi::int32 offset = 0;
          double value = 0.0;
          queue->getPoint(p, &offset, &value);
          if (g_probe.point_count < 64) g_probe.points[g_probe.point_count++] = {queue->getParameterId(), offset, value};
          if (queue->getParameterId() == 7) gain = value * 2.0;
        }
      }
    }
    if (g_probe.latency != announced_latency_ && handler_ != nullptr) {
      announced_latency_ = g_probe.latency;
      handler_->restartComponent(abi::kLatencyChanged);
    }
    if (data.numOutputs > 0 && data.outputs != nullptr) {
      const abi::AudioBusBuffers& out = data.outputs[0];
      for (abi::int32 c = 0; c < out.numChannels; ++c) {
        const float* in = nullptr;
        if (data.numInputs > 0 && data.inputs[0].numChannels > 0) {
          in = data.inputs[0].channelBuffers32[std::min(c, data.inputs[0].numChannels - 1)];
        }
        for (abi::int32 i = 0; i < data.numSamples; ++i) {
          out.channelBuffers32[c][i] = in != nullptr ? static_cast<float>(in[i] * gain) : 0.25f * (c + 1);
        }
      }
    }
    return abi::kResultOk;
  }
  abi::uint32 getTailSamples() override { return kind_ == Kind::Synth ? 4800 : 0; }

  // IEditController (own controller)
  abi::IPlugView* createView(abi::FIDString name) override {
    if (kind_ != Kind::Editor || g_probe.no_view || std::strcmp(name, abi::kViewTypeEditor) != 0) return nullptr;
    return make_test_view();
  }
  abi::tresult setParamNormalized(abi::ParamID id, abi::ParamValue value) override {
    return ControllerPart::setParamNormalized(id, value);
  }

  // IMidiMapping
  abi::tresult getMidiControllerAssignment(abi::int32 bus, abi::int16 channel, abi::int16 controller,
                                           abi::ParamID& id) override {
    if (bus != 0 || channel != 0) return abi::kResultFalse;
    if (controller == 7) {
      id = 1;
      return abi::kResultOk;
    }
    if (controller == abi::kPitchBend) {
      id = 2;
      return abi::kResultOk;
    }
    return abi::kResultFalse;
  }

  // IConnectionPoint
  abi::tresult connect(abi::IConnectionPoint* other) override {
    ++g_probe.connects;
    return other != nullptr ? abi::kResultOk : abi::kInvalidArgument;
  }
  abi::tresult disconnect(abi::IConnectionPoint*) override {
    ++g_probe.disconnects;
    return abi::kResultOk;
  }
  abi::tresult notify(abi::IMessage*) override { return abi::kResultOk; }

 private:
  Kind kind_;
  abi::SpeakerArrangement arrangement_ = abi::kStereo;
  std::uint32_t announced_latency_ = 0;
  double gain_ = 0.0;
};

// The separate controller of the split plug-in.
class SplitController final : public ControllerPart, public abi::IConnectionPoint, RefCounted {
 public:
  SplitController() { params_.init(kSplitParams, 1); }
  ~SplitController() { setComponentHandler(nullptr); }
  abi::tresult queryInterface(const char* iid, void** obj) override {
    void* answer = nullptr;
    if (abi::uid_equals(iid, abi::FUnknown::iid) || abi::uid_equals(iid, abi::IPluginBase::iid) ||
        abi::uid_equals(iid, abi::IEditController::iid)) {
      answer = static_cast<abi::IEditController*>(this);
    } else if (abi::uid_equals(iid, abi::IConnectionPoint::iid)) {
      answer = static_cast<abi::IConnectionPoint*>(this);
    }
    *obj = answer;
    if (answer == nullptr) return abi::kNoInterface;
    add();
    return abi::kResultOk;
  }
  abi::uint32 addRef() override { return add(); }
  abi::uint32 release() override {
    const abi::uint32 left = drop();
    if (left == 0) delete this;
    return left;
  }
  abi::tresult initialize(abi::FUnknown*) override {
    return g_probe.controller_initialize_fails ? abi::kResultFalse : abi::kResultOk;
  }
  abi::tresult terminate() override {
    ++g_probe.terminations;
    return abi::kResultOk;
  }
  abi::IPlugView* createView(abi::FIDString) override { return nullptr; }
  abi::tresult connect(abi::IConnectionPoint*) override {
    ++g_probe.connects;
    return abi::kResultOk;
  }
  abi::tresult disconnect(abi::IConnectionPoint*) override {
    ++g_probe.disconnects;
    return abi::kResultOk;
  }
  abi::tresult notify(abi::IMessage*) override { return abi::kResultOk; }
};

struct ClassRecord {
  const abi::Uid* cid;
  const char* category;
  const char* name;
  const char* sub_categories;
  const char* vendor;
};

constexpr ClassRecord kClasses[] = {
    {&kGainId, abi::kVstAudioEffectClass, "Test Gain", "Fx|Dynamics|", "Tessaphon Tests"},
    {&kSynthId, abi::kVstAudioEffectClass, "test synth", "Instrument|Synth", ""},
    {&kSplitId, abi::kVstAudioEffectClass, "Test Split", "Fx|Instrument", "Tessaphon Tests"},
    {&kSplitControllerId, "Component Controller Class", "Test Split Controller", "", "Tessaphon Tests"},
    {&kEditorId, abi::kVstAudioEffectClass, "Test Editor", " Fx | Delay ", "Tessaphon Tests"},
    {&kNamelessId, abi::kVstAudioEffectClass, "", "Fx|Reverb", "Tessaphon Tests"},
};

class TestFactory final : public abi::IPluginFactory2 {
 public:
  abi::tresult queryInterface(const char* iid, void** obj) override {
    if (abi::uid_equals(iid, abi::FUnknown::iid) || abi::uid_equals(iid, abi::IPluginFactory::iid) ||
        abi::uid_equals(iid, abi::IPluginFactory2::iid)) {
      addRef();
      *obj = this;
      return abi::kResultOk;
    }
    *obj = nullptr;
    return abi::kNoInterface;
  }
  abi::uint32 addRef() override { return ++refs_; }
  abi::uint32 release() override { return --refs_; }
  abi::tresult getFactoryInfo(abi::PFactoryInfo* info) override {
    std::memset(info, 0, sizeof *info);
    copy_text(info->vendor, sizeof info->vendor, "Probe Works");
    return abi::kResultOk;
  }
  abi::int32 countClasses() override { return static_cast<abi::int32>(std::size(kClasses)); }
  abi::tresult getClassInfo(abi::int32 index, abi::PClassInfo* info) override {
    if (index < 0 || index >= countClasses()) return abi::kInvalidArgument;
    std::memset(info, 0, sizeof *info);
    std::memcpy(info->cid, kClasses[index].cid->data(), 16);
    copy_text(info->category, sizeof info->category, kClasses[index].category);
    copy_text(info->name, sizeof info->name, kClasses[index].name);
    return abi::kResultOk;
  }
  abi::tresult getClassInfo2(abi::int32 index, abi::PClassInfo2* info) override {
    if (index < 0 || index >= countClasses()) return abi::kInvalidArgument;
    std::memset(info, 0, sizeof *info);
    const ClassRecord& c = kClasses[index];
    std::memcpy(info->cid, c.cid->data(), 16);
    copy_text(info->category, sizeof info->category, c.category);
    copy_text(info->name, sizeof info->name, c.name);
    copy_text(info->subCategories, sizeof info->subCategories, c.sub_categories);
    copy_text(info->vendor, sizeof info->vendor, c.vendor);
    copy_text(info->version, sizeof info->version, "1.2.3");
    copy_text(info->sdkVersion, sizeof info->sdkVersion, "VST 3.7.14");
    return abi::kResultOk;
  }
  abi::tresult createInstance(abi::FIDString cid, abi::FIDString iid, void** obj) override {
    *obj = nullptr;
    abi::FUnknown* made = nullptr;
    if (abi::uid_equals(cid, kGainId)) made = static_cast<abi::IComponent*>(new TestPlugin(Kind::Gain));
    if (abi::uid_equals(cid, kSynthId)) made = static_cast<abi::IComponent*>(new TestPlugin(Kind::Synth));
    if (abi::uid_equals(cid, kSplitId)) made = static_cast<abi::IComponent*>(new TestPlugin(Kind::Split));
    if (abi::uid_equals(cid, kEditorId)) made = static_cast<abi::IComponent*>(new TestPlugin(Kind::Editor));
    if (abi::uid_equals(cid, kSplitControllerId)) made = static_cast<abi::IEditController*>(new SplitController);
    if (made == nullptr) return abi::kResultFalse;
    const abi::tresult result = made->queryInterface(iid, obj);
    made->release();
    return result;
  }

 private:
  std::atomic<abi::uint32> refs_{1};
};

TestFactory g_factory;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) TestProbe* tessaphon_test_probe() { return &g_probe; }

__attribute__((visibility("default"))) bool ModuleEntry(void*) {
  ++g_probe.module_entries;
  record_thread(g_probe.entry_thread);
  return true;
}

__attribute__((visibility("default"))) bool ModuleExit() {
  ++g_probe.module_exits;
  record_thread(g_probe.exit_thread);
  return true;
}

__attribute__((visibility("default"))) abi::IPluginFactory* GetPluginFactory() {
  g_factory.addRef();
  return &g_factory;
}
}
