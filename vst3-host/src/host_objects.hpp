#pragma once
// The objects the host hands to plug-ins: the host context (host application and component
// handler), parameter change lists and their queues, event lists, messages, attribute lists and
// memory streams. Each is reference counted with an atomic count shared by all of its interfaces,
// and goes away when the last holder, host or plug-in, releases it.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "com_ptr.hpp"
#include "tessaphon/plugin_abi/vst3/controller.hpp"
#include "tessaphon/plugin_abi/vst3/processing.hpp"

namespace tessaphon::vst3_host {

namespace abi = plugin_abi::vst3;

inline constexpr std::size_t kPendingEditCapacity = 256;
inline constexpr std::size_t kParamQueueCount = 1024;
inline constexpr std::size_t kEventListCapacity = 1024;
inline constexpr std::int64_t kMaxStreamBytes = 64LL * 1024 * 1024;
inline constexpr std::size_t kMaxBinaryAttribute = 256u * 1024 * 1024;
inline constexpr std::size_t kMaxStringAttributeUnits = 1024u * 1024;

// The shared count of a host object; `destroy` runs when it reaches zero.
class RefCount {
 public:
  abi::uint32 add() { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
  // True when this was the last reference.
  abi::uint32 remove() { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }

 private:
  std::atomic<abi::uint32> count_{1};
};

struct PendingEdit {
  abi::ParamID id = 0;
  double value = 0.0;
  friend bool operator==(const PendingEdit&, const PendingEdit&) = default;
};

class HostContext final : public abi::IHostApplication, public abi::IComponentHandler {
 public:
  static ComPtr<HostContext> make();

  abi::tresult queryInterface(const char* iid, void** obj) override;
  abi::uint32 addRef() override { return count_.add(); }
  abi::uint32 release() override;

  abi::tresult getName(abi::String128 name) override;
  abi::tresult createInstance(char* cid, char* iid, void** obj) override;

  abi::tresult beginEdit(abi::ParamID) override { return abi::kResultOk; }
  abi::tresult performEdit(abi::ParamID id, abi::ParamValue value) override;
  abi::tresult endEdit(abi::ParamID) override { return abi::kResultOk; }
  abi::tresult restartComponent(abi::int32 flags) override;

  // The edits made since the last call, in first-edit order, each with its latest value.
  std::vector<PendingEdit> take_pending_edits();
  // True once after the plug-in reported a latency change.
  bool take_latency_changed() { return latency_changed_.exchange(false); }
  void clear_latency_changed() { latency_changed_.store(false); }

 private:
  HostContext() { pending_.reserve(kPendingEditCapacity); }
  RefCount count_;
  std::mutex lock_;
  std::vector<PendingEdit> pending_;
  std::atomic<bool> latency_changed_{false};
};

class ParamQueue final : public abi::IParamValueQueue {
 public:
  ParamQueue() = default;
  abi::tresult queryInterface(const char* iid, void** obj) override;
  abi::uint32 addRef() override { return count_.add(); }
  abi::uint32 release() override;

  abi::ParamID getParameterId() override { return id_; }
  abi::int32 getPointCount() override { return points_; }
  abi::tresult getPoint(abi::int32 index, abi::int32* offset, abi::ParamValue* value) override;
  abi::tresult addPoint(abi::int32 offset, abi::ParamValue value, abi::int32* index) override;

  void start(abi::ParamID id) {
    id_ = id;
    points_ = 0;
  }

 private:
  RefCount count_;
  double value_ = 0.0;
  abi::ParamID id_ = 0;
  abi::int32 offset_ = 0;
  abi::int32 points_ = 0;
};

class ParamChangeList final : public abi::IParameterChanges {
 public:
  static ComPtr<ParamChangeList> make();

  abi::tresult queryInterface(const char* iid, void** obj) override;
  abi::uint32 addRef() override { return count_.add(); }
  abi::uint32 release() override;

  abi::int32 getParameterCount() override { return used_; }
  abi::IParamValueQueue* getParameterData(abi::int32 index) override;
  abi::IParamValueQueue* addParameterData(const abi::ParamID* id, abi::int32* index) override;

  // The queue of `id`, taking the next free one when it has none; null when all are in use.
  ParamQueue* queue_for(abi::ParamID id, abi::int32* index);
  void clear() { used_ = 0; }

 private:
  ParamChangeList();
  RefCount count_;
  std::vector<ComPtr<ParamQueue>> queues_;
  abi::int32 used_ = 0;
};

class EventList final : public abi::IEventList {
 public:
  static ComPtr<EventList> make();

  abi::tresult queryInterface(const char* iid, void** obj) override;
  abi::uint32 addRef() override { return count_.add(); }
  abi::uint32 release() override;

  abi::int32 getEventCount() override;
  abi::tresult getEvent(abi::int32 index, abi::Event* event) override;
  abi::tresult addEvent(abi::Event* event) override;

  // The host's side, which never waits for the lock: false when it is busy.
  template <typename Fill>
  bool refill(Fill&& fill) {
    std::unique_lock guard(lock_, std::try_to_lock);
    if (!guard.owns_lock()) return false;
    events_.clear();
    fill(events_);
    return true;
  }

 private:
  EventList() { events_.reserve(kEventListCapacity); }
  RefCount count_;
  std::mutex lock_;
  std::vector<abi::Event> events_;
};

class AttributeList final : public abi::IAttributeList {
 public:
  static ComPtr<AttributeList> make();

  abi::tresult queryInterface(const char* iid, void** obj) override;
  abi::uint32 addRef() override { return count_.add(); }
  abi::uint32 release() override;

  abi::tresult setInt(AttrID id, abi::int64 value) override;
  abi::tresult getInt(AttrID id, abi::int64* value) override;
  abi::tresult setFloat(AttrID id, double value) override;
  abi::tresult getFloat(AttrID id, double* value) override;
  abi::tresult setString(AttrID id, const abi::char16* text) override;
  abi::tresult getString(AttrID id, abi::char16* text, abi::uint32 size_in_bytes) override;
  abi::tresult setBinary(AttrID id, const void* data, abi::uint32 size) override;
  abi::tresult getBinary(AttrID id, const void** data, abi::uint32* size) override;

 private:
  AttributeList() = default;
  using Value = std::variant<abi::int64, double, std::u16string, std::vector<std::uint8_t>>;
  RefCount count_;
  std::mutex lock_;
  std::map<std::string, Value, std::less<>> values_;
};

class HostMessage final : public abi::IMessage {
 public:
  static ComPtr<HostMessage> make();

  abi::tresult queryInterface(const char* iid, void** obj) override;
  abi::uint32 addRef() override { return count_.add(); }
  abi::uint32 release() override;

  abi::FIDString getMessageID() override;
  void setMessageID(abi::FIDString id) override;
  abi::IAttributeList* getAttributes() override { return attributes_.get(); }

 private:
  HostMessage() : attributes_(AttributeList::make()) {}
  RefCount count_;
  ComPtr<AttributeList> attributes_;
  std::mutex lock_;
  std::string id_;
};

class MemoryStream final : public abi::IBStream {
 public:
  static ComPtr<MemoryStream> make(std::vector<std::uint8_t> bytes = {});

  abi::tresult queryInterface(const char* iid, void** obj) override;
  abi::uint32 addRef() override { return count_.add(); }
  abi::uint32 release() override;

  abi::tresult read(void* buffer, abi::int32 count, abi::int32* read) override;
  abi::tresult write(void* buffer, abi::int32 count, abi::int32* written) override;
  abi::tresult seek(abi::int64 offset, abi::int32 mode, abi::int64* result) override;
  abi::tresult tell(abi::int64* position) override;

  std::vector<std::uint8_t> bytes();
  void rewind();

 private:
  explicit MemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  RefCount count_;
  std::mutex lock_;
  std::vector<std::uint8_t> bytes_;
  abi::int64 position_ = 0;
};

}  // namespace tessaphon::vst3_host
