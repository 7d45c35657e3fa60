#include "host_objects.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace tessaphon::vst3_host {

namespace {

constexpr std::u16string_view kProductName = u"Tessaphon";

template <typename Self, typename Interface>
abi::tresult answer_one(Self* self, Interface* as, const char* iid, void** obj) {
  if (obj == nullptr) return abi::kInvalidArgument;
  if (abi::uid_equals(iid, abi::FUnknown::iid) || abi::uid_equals(iid, Interface::iid)) {
    self->addRef();
    *obj = as;
    return abi::kResultOk;
  }
  *obj = nullptr;
  return abi::kNoInterface;
}

template <typename T>
abi::uint32 release_of(T* self, RefCount& count) {
  const abi::uint32 left = count.remove();
  if (left == 0) delete self;
  return left;
}

}  // namespace

// HostContext

ComPtr<HostContext> HostContext::make() { return ComPtr<HostContext>::adopt(new HostContext); }

abi::tresult HostContext::queryInterface(const char* iid, void** obj) {
  if (obj == nullptr) return abi::kInvalidArgument;
  if (abi::uid_equals(iid, abi::FUnknown::iid) || abi::uid_equals(iid, abi::IHostApplication::iid)) {
    addRef();
    *obj = static_cast<abi::IHostApplication*>(this);
    return abi::kResultOk;
  }
  if (abi::uid_equals(iid, abi::IComponentHandler::iid)) {
    addRef();
    *obj = static_cast<abi::IComponentHandler*>(this);
    return abi::kResultOk;
  }
  *obj = nullptr;
  return abi::kNoInterface;
}

abi::uint32 HostContext::release() { return release_of(this, count_); }

abi::tresult HostContext::getName(abi::String128 name) {
  if (name == nullptr) return abi::kInvalidArgument;
  const std::size_t n = std::min<std::size_t>(kProductName.size(), 127);
  std::copy_n(kProductName.data(), n, name);
  name[n] = 0;
  return abi::kResultOk;
}

abi::tresult HostContext::createInstance(char* cid, char* iid, void** obj) {
  if (obj == nullptr) return abi::kInvalidArgument;
  *obj = nullptr;
  if (cid == nullptr || iid == nullptr) return abi::kInvalidArgument;
  const bool plain = abi::uid_equals(iid, abi::FUnknown::iid);
  if (abi::uid_equals(cid, abi::IMessage::iid) && (plain || abi::uid_equals(iid, abi::IMessage::iid))) {
    *obj = static_cast<abi::IMessage*>(HostMessage::make().detach());
    return abi::kResultOk;
  }
  if (abi::uid_equals(cid, abi::IAttributeList::iid) && (plain || abi::uid_equals(iid, abi::IAttributeList::iid))) {
    *obj = static_cast<abi::IAttributeList*>(AttributeList::make().detach());
    return abi::kResultOk;
  }
  return abi::kResultFalse;
}

abi::tresult HostContext::performEdit(abi::ParamID id, abi::ParamValue value) {
  if (!std::isfinite(value)) return abi::kResultOk;
  value = std::clamp(value, 0.0, 1.0);
  std::lock_guard guard(lock_);
  for (PendingEdit& edit : pending_) {
    if (edit.id == id) {
      edit.value = value;
      return abi::kResultOk;
    }
  }
  if (pending_.size() < kPendingEditCapacity) pending_.push_back({id, value});
  return abi::kResultOk;
}

abi::tresult HostContext::restartComponent(abi::int32 flags) {
  if ((flags & abi::kLatencyChanged) != 0) latency_changed_.store(true);
  return abi::kResultOk;
}

std::vector<PendingEdit> HostContext::take_pending_edits() {
  std::vector<PendingEdit> taken;
  taken.reserve(kPendingEditCapacity);
  std::lock_guard guard(lock_);
  taken.swap(pending_);
  return taken;
}

// ParamQueue

abi::tresult ParamQueue::queryInterface(const char* iid, void** obj) {
  return answer_one(this, static_cast<abi::IParamValueQueue*>(this), iid, obj);
}

abi::uint32 ParamQueue::release() { return release_of(this, count_); }

abi::tresult ParamQueue::getPoint(abi::int32 index, abi::int32* offset, abi::ParamValue* value) {
  if (index != 0 || points_ == 0 || offset == nullptr || value == nullptr) return abi::kInvalidArgument;
  *offset = offset_;
  *value = value_;
  return abi::kResultOk;
}

abi::tresult ParamQueue::addPoint(abi::int32 offset, abi::ParamValue value, abi::int32* index) {
  offset_ = offset;
  value_ = value;
  points_ = 1;
  if (index != nullptr) *index = 0;
  return abi::kResultOk;
}

// ParamChangeList

ParamChangeList::ParamChangeList() {
  queues_.reserve(kParamQueueCount);
  for (std::size_t i = 0; i < kParamQueueCount; ++i) queues_.push_back(ComPtr<ParamQueue>::adopt(new ParamQueue));
}

ComPtr<ParamChangeList> ParamChangeList::make() { return ComPtr<ParamChangeList>::adopt(new ParamChangeList); }

abi::tresult ParamChangeList::queryInterface(const char* iid, void** obj) {
  return answer_one(this, static_cast<abi::IParameterChanges*>(this), iid, obj);
}

abi::uint32 ParamChangeList::release() { return release_of(this, count_); }

abi::IParamValueQueue* ParamChangeList::getParameterData(abi::int32 index) {
  if (index < 0 || index >= used_) return nullptr;
  return queues_[static_cast<std::size_t>(index)].get();
}

ParamQueue* ParamChangeList::queue_for(abi::ParamID id, abi::int32* index) {
  for (abi::int32 i = 0; i < used_; ++i) {
    ParamQueue* queue = queues_[static_cast<std::size_t>(i)].get();
    if (queue->getParameterId() == id) {
      if (index != nullptr) *index = i;
      return queue;
    }
  }
  if (static_cast<std::size_t>(used_) >= queues_.size()) return nullptr;
  ParamQueue* queue = queues_[static_cast<std::size_t>(used_)].get();
  queue->start(id);
  if (index != nullptr) *index = used_;
  ++used_;
  return queue;
}

abi::IParamValueQueue* ParamChangeList::addParameterData(const abi::ParamID* id, abi::int32* index) {
  if (id == nullptr) return nullptr;
  return queue_for(*id, index);
}

// EventList

ComPtr<EventList> EventList::make() { return ComPtr<EventList>::adopt(new EventList); }

abi::tresult EventList::queryInterface(const char* iid, void** obj) {
  return answer_one(this, static_cast<abi::IEventList*>(this), iid, obj);
}

abi::uint32 EventList::release() { return release_of(this, count_); }

abi::int32 EventList::getEventCount() {
  std::unique_lock guard(lock_, std::try_to_lock);
  if (!guard.owns_lock()) return 0;
  return static_cast<abi::int32>(std::min<std::size_t>(events_.size(), std::numeric_limits<abi::int32>::max()));
}

abi::tresult EventList::getEvent(abi::int32 index, abi::Event* event) {
  if (event == nullptr || index < 0) return abi::kInvalidArgument;
  std::unique_lock guard(lock_, std::try_to_lock);
  if (!guard.owns_lock() || static_cast<std::size_t>(index) >= events_.size()) return abi::kInvalidArgument;
  *event = events_[static_cast<std::size_t>(index)];
  return abi::kResultOk;
}

abi::tresult EventList::addEvent(abi::Event* event) {
  if (event == nullptr) return abi::kInvalidArgument;
  std::unique_lock guard(lock_, std::try_to_lock);
  if (!guard.owns_lock() || events_.size() >= kEventListCapacity) return abi::kResultFalse;
  events_.push_back(*event);
  return abi::kResultOk;
}

// AttributeList

ComPtr<AttributeList> AttributeList::make() { return ComPtr<AttributeList>::adopt(new AttributeList); }

abi::tresult AttributeList::queryInterface(const char* iid, void** obj) {
  return answer_one(this, static_cast<abi::IAttributeList*>(this), iid, obj);
}

abi::uint32 AttributeList::release() { return release_of(this, count_); }

abi::tresult AttributeList::setInt(AttrID id, abi::int64 value) {
  if (id == nullptr) return abi::kInvalidArgument;
  std::lock_guard guard(lock_);
  values_[id] = value;
  return abi::kResultOk;
}

abi::tresult AttributeList::getInt(AttrID id, abi::int64* value) {
  if (id == nullptr || value == nullptr) return abi::kResultFalse;
  std::lock_guard guard(lock_);
  const auto it = values_.find(std::string_view(id));
  if (it == values_.end() || !std::holds_alternative<abi::int64>(it->second)) return abi::kResultFalse;
  *value = std::get<abi::int64>(it->second);
  return abi::kResultOk;
}

abi::tresult AttributeList::setFloat(AttrID id, double value) {
  if (id == nullptr) return abi::kInvalidArgument;
  std::lock_guard guard(lock_);
  values_[id] = value;
  return abi::kResultOk;
}

abi::tresult AttributeList::getFloat(AttrID id, double* value) {
  if (id == nullptr || value == nullptr) return abi::kResultFalse;
  std::lock_guard guard(lock_);
  const auto it = values_.find(std::string_view(id));
  if (it == values_.end() || !std::holds_alternative<double>(it->second)) return abi::kResultFalse;
  *value = std::get<double>(it->second);
  return abi::kResultOk;
}

abi::tresult AttributeList::setString(AttrID id, const abi::char16* text) {
  if (id == nullptr || text == nullptr) return abi::kInvalidArgument;
  std::size_t length = 0;
  while (length < kMaxStringAttributeUnits && text[length] != 0) ++length;
  std::lock_guard guard(lock_);
  values_[id] = std::u16string(text, length);
  return abi::kResultOk;
}

abi::tresult AttributeList::getString(AttrID id, abi::char16* text, abi::uint32 size_in_bytes) {
  if (id == nullptr || text == nullptr || size_in_bytes < 2) return abi::kInvalidArgument;
  std::lock_guard guard(lock_);
  const auto it = values_.find(std::string_view(id));
  if (it == values_.end() || !std::holds_alternative<std::u16string>(it->second)) return abi::kResultFalse;
  const auto& stored = std::get<std::u16string>(it->second);
  const std::size_t n = std::min<std::size_t>(stored.size(), size_in_bytes / 2 - 1);
  std::copy_n(stored.data(), n, text);
  text[n] = 0;
  return abi::kResultOk;
}

abi::tresult AttributeList::setBinary(AttrID id, const void* data, abi::uint32 size) {
  if (size > kMaxBinaryAttribute) return abi::kOutOfMemory;
  if (id == nullptr) return abi::kInvalidArgument;
  std::vector<std::uint8_t> copy;
  if (data != nullptr) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    copy.assign(bytes, bytes + size);
  }
  std::lock_guard guard(lock_);
  values_[id] = std::move(copy);
  return abi::kResultOk;
}

abi::tresult AttributeList::getBinary(AttrID id, const void** data, abi::uint32* size) {
  if (id == nullptr) return abi::kInvalidArgument;
  std::lock_guard guard(lock_);
  const auto it = values_.find(std::string_view(id));
  if (it == values_.end() || !std::holds_alternative<std::vector<std::uint8_t>>(it->second)) return abi::kResultFalse;
  if (data == nullptr || size == nullptr) return abi::kInvalidArgument;
  const auto& stored = std::get<std::vector<std::uint8_t>>(it->second);
  *data = stored.data();
  *size = static_cast<abi::uint32>(std::min<std::size_t>(stored.size(), 0xFFFFFFFFu));
  return abi::kResultOk;
}

// HostMessage

ComPtr<HostMessage> HostMessage::make() { return ComPtr<HostMessage>::adopt(new HostMessage); }

abi::tresult HostMessage::queryInterface(const char* iid, void** obj) {
  return answer_one(this, static_cast<abi::IMessage*>(this), iid, obj);
}

abi::uint32 HostMessage::release() { return release_of(this, count_); }

abi::FIDString HostMessage::getMessageID() {
  std::lock_guard guard(lock_);
  return id_.c_str();
}

void HostMessage::setMessageID(abi::FIDString id) {
  std::lock_guard guard(lock_);
  id_ = id == nullptr ? std::string() : std::string(id);
}

// MemoryStream

ComPtr<MemoryStream> MemoryStream::make(std::vector<std::uint8_t> bytes) {
  return ComPtr<MemoryStream>::adopt(new MemoryStream(std::move(bytes)));
}

abi::tresult MemoryStream::queryInterface(const char* iid, void** obj) {
  return answer_one(this, static_cast<abi::IBStream*>(this), iid, obj);
}

abi::uint32 MemoryStream::release() { return release_of(this, count_); }

abi::tresult MemoryStream::read(void* buffer, abi::int32 count, abi::int32* read) {
  std::lock_guard guard(lock_);
  const abi::int64 left = static_cast<abi::int64>(bytes_.size()) - position_;
  const abi::int64 n = std::clamp<abi::int64>(std::min<abi::int64>(std::max<abi::int32>(count, 0), left), 0, left);
  if (buffer != nullptr && n > 0) {
    std::memcpy(buffer, bytes_.data() + position_, static_cast<std::size_t>(n));
    position_ += n;
  }
  if (read != nullptr) *read = static_cast<abi::int32>(n);
  return abi::kResultOk;
}

abi::tresult MemoryStream::write(void* buffer, abi::int32 count, abi::int32* written) {
  std::lock_guard guard(lock_);
  const abi::int64 n = std::max<abi::int32>(count, 0);
  if (buffer == nullptr || position_ + n > kMaxStreamBytes) return abi::kResultFalse;
  const auto end = static_cast<std::size_t>(position_ + n);
  if (bytes_.size() < end) bytes_.resize(end, 0);
  if (n > 0) std::memcpy(bytes_.data() + position_, buffer, static_cast<std::size_t>(n));
  position_ += n;
  if (written != nullptr) *written = count;
  return abi::kResultOk;
}

abi::tresult MemoryStream::seek(abi::int64 offset, abi::int32 mode, abi::int64* result) {
  std::lock_guard guard(lock_);
  const auto length = static_cast<abi::int64>(bytes_.size());
  abi::int64 base = 0;
  switch (mode) {
    case abi::IBStream::kIBSeekSet: base = 0; break;
    case abi::IBStream::kIBSeekCur: base = position_; break;
    case abi::IBStream::kIBSeekEnd: base = length; break;
    default: return abi::kInvalidArgument;
  }
  abi::int64 target = 0;
  if (__builtin_add_overflow(base, offset, &target)) {
    target = offset > 0 ? std::numeric_limits<abi::int64>::max() : std::numeric_limits<abi::int64>::min();
  }
  position_ = std::clamp<abi::int64>(target, 0, length);
  if (result != nullptr) *result = position_;
  return abi::kResultOk;
}

abi::tresult MemoryStream::tell(abi::int64* position) {
  if (position == nullptr) return abi::kInvalidArgument;
  std::lock_guard guard(lock_);
  *position = position_;
  return abi::kResultOk;
}

std::vector<std::uint8_t> MemoryStream::bytes() {
  std::lock_guard guard(lock_);
  return bytes_;
}

void MemoryStream::rewind() {
  std::lock_guard guard(lock_);
  position_ = 0;
}

}  // namespace tessaphon::vst3_host
