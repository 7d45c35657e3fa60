#pragma once
// The edit side of a plug-in: its controller and parameters, and the host interfaces a plug-in
// calls back into (host application, component handler, messages between its two halves).
#include <cstddef>

#include "tessaphon/plugin_abi/vst3/base.hpp"

namespace tessaphon::plugin_abi::vst3 {

class IPlugView;

struct ParameterInfo {
  enum Flags : int32 {
    kCanAutomate = 1 << 0,
    kIsReadOnly = 1 << 1,
    kIsWrapAround = 1 << 2,
    kIsList = 1 << 3,
    kIsHidden = 1 << 4,
    kIsProgramChange = 1 << 15,
    kIsBypass = 1 << 16,
  };
  ParamID id;
  String128 title;
  String128 shortTitle;
  String128 units;
  int32 stepCount;
  ParamValue defaultNormalizedValue;
  int32 unitId;
  int32 flags;
};

// restartComponent flags.
inline constexpr int32 kLatencyChanged = 1 << 3;

// MIDI controller numbers past the 128 ordinary controllers.
inline constexpr int16 kAfterTouch = 128;
inline constexpr int16 kPitchBend = 129;

class IComponentHandler : public FUnknown {
 public:
  static constexpr Uid iid = make_uid(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
  virtual tresult beginEdit(ParamID id) = 0;
  virtual tresult performEdit(ParamID id, ParamValue value) = 0;
  virtual tresult endEdit(ParamID id) = 0;
  virtual tresult restartComponent(int32 flags) = 0;
};

class IEditController : public IPluginBase {
 public:
  static constexpr Uid iid = make_uid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
  virtual tresult setComponentState(IBStream* state) = 0;
  virtual tresult setState(IBStream* state) = 0;
  virtual tresult getState(IBStream* state) = 0;
  virtual int32 getParameterCount() = 0;
  virtual tresult getParameterInfo(int32 index, ParameterInfo& info) = 0;
  virtual tresult getParamStringByValue(ParamID id, ParamValue value, String128 text) = 0;
  virtual tresult getParamValueByString(ParamID id, char16* text, ParamValue& value) = 0;
  virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue value) = 0;
  virtual ParamValue plainParamToNormalized(ParamID id, ParamValue value) = 0;
  virtual ParamValue getParamNormalized(ParamID id) = 0;
  virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
  virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
  virtual IPlugView* createView(FIDString name) = 0;
};

class IMidiMapping : public FUnknown {
 public:
  static constexpr Uid iid = make_uid(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);
  virtual tresult getMidiControllerAssignment(int32 busIndex, int16 channel, int16 controller, ParamID& id) = 0;
};

class IHostApplication : public FUnknown {
 public:
  static constexpr Uid iid = make_uid(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
  virtual tresult getName(String128 name) = 0;
  virtual tresult createInstance(char* cid, char* iid, void** obj) = 0;
};

// Reference arguments of the published interface are pointers here (the same binary form).
class IAttributeList : public FUnknown {
 public:
  static constexpr Uid iid = make_uid(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);
  using AttrID = const char*;
  virtual tresult setInt(AttrID id, int64 value) = 0;
  virtual tresult getInt(AttrID id, int64* value) = 0;
  virtual tresult setFloat(AttrID id, double value) = 0;
  virtual tresult getFloat(AttrID id, double* value) = 0;
  virtual tresult setString(AttrID id, const char16* text) = 0;
  virtual tresult getString(AttrID id, char16* text, uint32 size_in_bytes) = 0;
  virtual tresult setBinary(AttrID id, const void* data, uint32 size) = 0;
  virtual tresult getBinary(AttrID id, const void** data, uint32* size) = 0;
};

class IMessage : public FUnknown {
 public:
  static constexpr Uid iid = make_uid(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613);
  virtual FIDString getMessageID() = 0;
  virtual void setMessageID(FIDString id) = 0;
  virtual IAttributeList* getAttributes() = 0;
};

class IConnectionPoint : public FUnknown {
 public:
  static constexpr Uid iid = make_uid(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
  virtual tresult connect(IConnectionPoint* other) = 0;
  virtual tresult disconnect(IConnectionPoint* other) = 0;
  virtual tresult notify(IMessage* message) = 0;
};

static_assert(sizeof(ParameterInfo) == 792);
static_assert(offsetof(ParameterInfo, title) == 4);
static_assert(offsetof(ParameterInfo, units) == 516);
static_assert(offsetof(ParameterInfo, stepCount) == 772);
static_assert(offsetof(ParameterInfo, defaultNormalizedValue) == 776);
static_assert(offsetof(ParameterInfo, flags) == 788);

}  // namespace tessaphon::plugin_abi::vst3
