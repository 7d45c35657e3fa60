#pragma once
// The VST3 binary interface as this program uses it on Linux: the scalar types, result codes,
// interface identifiers and the root interface every object answers. Plug-ins are C++ objects
// whose tables of virtual functions we call directly, so each interface below declares its
// methods in the published order and without a virtual destructor.
#include <array>
#include <cstdint>

namespace tessaphon::plugin_abi::vst3 {

using int8 = char;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using tresult = std::int32_t;
using TBool = std::uint8_t;
using char16 = char16_t;
using String128 = char16[128];
using FIDString = const char*;
using ParamID = std::uint32_t;
using ParamValue = double;

// Result codes on Linux, where the non-COM values apply.
inline constexpr tresult kNoInterface = -1;
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = kResultOk;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kInvalidArgument = 2;
inline constexpr tresult kNotImplemented = 3;
inline constexpr tresult kInternalError = 4;
inline constexpr tresult kNotInitialized = 5;
inline constexpr tresult kOutOfMemory = 6;

// A 16-byte class or interface identifier. Outside COM builds each of the four published 32-bit
// words is laid out most significant byte first.
using Uid = std::array<char, 16>;

constexpr Uid make_uid(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  Uid uid{};
  const std::uint32_t words[4] = {a, b, c, d};
  for (int w = 0; w < 4; ++w) {
    for (int i = 0; i < 4; ++i) {
      uid[static_cast<std::size_t>(w * 4 + i)] = static_cast<char>((words[w] >> (24 - 8 * i)) & 0xFF);
    }
  }
  return uid;
}

// True when the 16 bytes at `raw` equal `uid`; a null pointer matches nothing.
constexpr bool uid_equals(const char* raw, const Uid& uid) {
  if (raw == nullptr) return false;
  for (std::size_t i = 0; i < uid.size(); ++i) {
    if (raw[i] != uid[i]) return false;
  }
  return true;
}

class FUnknown {
 public:
  static constexpr Uid iid = make_uid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
  virtual tresult queryInterface(const char* iid, void** obj) = 0;
  virtual uint32 addRef() = 0;
  virtual uint32 release() = 0;
};

// Byte stream for states.
class IBStream : public FUnknown {
 public:
  static constexpr Uid iid = make_uid(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
  enum SeekMode : int32 { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };
  virtual tresult read(void* buffer, int32 count, int32* read) = 0;
  virtual tresult write(void* buffer, int32 count, int32* written) = 0;
  virtual tresult seek(int64 position, int32 mode, int64* result) = 0;
  virtual tresult tell(int64* position) = 0;
};

class IPluginBase : public FUnknown {
 public:
  static constexpr Uid iid = make_uid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
  virtual tresult initialize(FUnknown* context) = 0;
  virtual tresult terminate() = 0;
};

// Queries `object` for interface I; null when it does not answer.
template <typename I>
I* query(FUnknown* object) {
  void* out = nullptr;
  if (object == nullptr || object->queryInterface(I::iid.data(), &out) != kResultOk) return nullptr;
  return static_cast<I*>(out);
}

}  // namespace tessaphon::plugin_abi::vst3
