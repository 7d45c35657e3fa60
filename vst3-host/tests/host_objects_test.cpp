#include "host_objects.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace tessaphon::vst3_host {
namespace {

TEST(Vst3HostContext, BothInterfacesShareOneCount) {
  auto host = HostContext::make();
  abi::IComponentHandler* handler = nullptr;
  ASSERT_EQ(host->queryInterface(abi::IComponentHandler::iid.data(), reinterpret_cast<void**>(&handler)),
            abi::kResultOk);
  abi::IHostApplication* application = nullptr;
  ASSERT_EQ(handler->queryInterface(abi::IHostApplication::iid.data(), reinterpret_cast<void**>(&application)),
            abi::kResultOk);
  EXPECT_EQ(application, static_cast<abi::IHostApplication*>(host.get()));
  EXPECT_EQ(application->addRef(), 4u);
  EXPECT_EQ(handler->release(), 3u);
  EXPECT_EQ(application->release(), 2u);
  application->release();
  void* none = nullptr;
  EXPECT_EQ(host->queryInterface(abi::IEventList::iid.data(), &none), abi::kNoInterface);
  EXPECT_EQ(none, nullptr);

  abi::String128 name{};
  EXPECT_EQ(host->getName(name), abi::kResultOk);
  EXPECT_EQ(std::u16string(name), u"Tessaphon");
  EXPECT_EQ(host->getName(nullptr), abi::kInvalidArgument);
}

TEST(Vst3HostContext, KeepsTheLatestEditOfEachParameter) {
  auto host = HostContext::make();
  EXPECT_EQ(host->performEdit(3, std::nan("")), abi::kResultOk);
  host->performEdit(5, 1.5);
  host->performEdit(3, 0.25);
  host->performEdit(5, -0.5);
  EXPECT_EQ(host->take_pending_edits(), (std::vector<PendingEdit>{{5, 0.0}, {3, 0.25}}));
  EXPECT_TRUE(host->take_pending_edits().empty());
  for (abi::ParamID id = 0; id < 300; ++id) host->performEdit(id, 0.5);
  EXPECT_EQ(host->take_pending_edits().size(), kPendingEditCapacity);

  EXPECT_FALSE(host->take_latency_changed());
  host->restartComponent(1);
  EXPECT_FALSE(host->take_latency_changed());
  host->restartComponent(abi::kLatencyChanged | 1);
  EXPECT_TRUE(host->take_latency_changed());
  EXPECT_FALSE(host->take_latency_changed());
}

TEST(Vst3HostContext, MakesMessagesAndAttributeListsOnly) {
  auto host = HostContext::make();
  abi::Uid message_id = abi::IMessage::iid;
  abi::Uid list_id = abi::IAttributeList::iid;
  abi::Uid unknown_id = abi::FUnknown::iid;
  void* made = nullptr;
  ASSERT_EQ(host->createInstance(message_id.data(), unknown_id.data(), &made), abi::kResultOk);
  auto* message = static_cast<abi::IMessage*>(made);
  EXPECT_STREQ(message->getMessageID(), "");
  message->setMessageID("hello");
  EXPECT_STREQ(message->getMessageID(), "hello");
  message->setMessageID(nullptr);
  EXPECT_STREQ(message->getMessageID(), "");
  EXPECT_NE(message->getAttributes(), nullptr);
  message->release();
  ASSERT_EQ(host->createInstance(list_id.data(), list_id.data(), &made), abi::kResultOk);
  static_cast<abi::IAttributeList*>(made)->release();
  made = reinterpret_cast<void*>(1);
  EXPECT_EQ(host->createInstance(list_id.data(), message_id.data(), &made), abi::kResultFalse);
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(host->createInstance(nullptr, list_id.data(), &made), abi::kInvalidArgument);
  EXPECT_EQ(host->createInstance(list_id.data(), list_id.data(), nullptr), abi::kInvalidArgument);
}

TEST(Vst3ParamChanges, QueuesHoldOnePointAndRunOutAtTheirCapacity) {
  auto list = ParamChangeList::make();
  abi::int32 index = -1;
  const abi::ParamID first = 10;
  abi::IParamValueQueue* queue = list->addParameterData(&first, &index);
  ASSERT_NE(queue, nullptr);
  EXPECT_EQ(index, 0);
  queue->addPoint(5, 0.2, &index);
  queue->addPoint(9, 0.7, &index);
  EXPECT_EQ(queue->getPointCount(), 1);
  abi::int32 offset = 0;
  double value = 0.0;
  EXPECT_EQ(queue->getPoint(0, &offset, &value), abi::kResultOk);
  EXPECT_EQ(offset, 9);
  EXPECT_EQ(value, 0.7);
  EXPECT_EQ(queue->getPoint(1, &offset, &value), abi::kInvalidArgument);
  EXPECT_EQ(queue->getPoint(0, nullptr, &value), abi::kInvalidArgument);
  EXPECT_EQ(list->addParameterData(&first, &index), queue);
  EXPECT_EQ(list->addParameterData(nullptr, &index), nullptr);
  for (abi::ParamID id = 11; id < 11 + kParamQueueCount - 1; ++id) ASSERT_NE(list->addParameterData(&id, &index), nullptr);
  const abi::ParamID overflow = 5000;
  EXPECT_EQ(list->addParameterData(&overflow, &index), nullptr);
  EXPECT_EQ(list->getParameterCount(), static_cast<abi::int32>(kParamQueueCount));
  EXPECT_EQ(list->getParameterData(-1), nullptr);
  list->clear();
  EXPECT_EQ(list->getParameterData(0), nullptr);
}

TEST(Vst3EventList, HoldsUpTo1024Events) {
  auto list = EventList::make();
  abi::Event event{};
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(list->addEvent(&event), abi::kResultOk);
  EXPECT_EQ(list->addEvent(&event), abi::kResultFalse);
  EXPECT_EQ(list->addEvent(nullptr), abi::kInvalidArgument);
  EXPECT_EQ(list->getEventCount(), 1024);
  EXPECT_EQ(list->getEvent(1024, &event), abi::kInvalidArgument);
  EXPECT_EQ(list->getEvent(-1, &event), abi::kInvalidArgument);
}

TEST(Vst3AttributeList, StoresEachKindAndCutsStringsToTheBuffer) {
  auto list = AttributeList::make();
  EXPECT_EQ(list->setInt("n", 7), abi::kResultOk);
  abi::int64 n = 0;
  double f = 0.0;
  EXPECT_EQ(list->getInt("n", &n), abi::kResultOk);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(list->getFloat("n", &f), abi::kResultFalse);
  list->setFloat("n", 2.5);  // a new kind replaces the old
  EXPECT_EQ(list->getInt("n", &n), abi::kResultFalse);
  EXPECT_EQ(list->getFloat("n", &f), abi::kResultOk);
  EXPECT_EQ(list->setInt(nullptr, 1), abi::kInvalidArgument);

  list->setString("s", u"abcdef");
  abi::char16 buffer[8];
  EXPECT_EQ(list->getString("s", buffer, 6), abi::kResultOk);
  EXPECT_EQ(std::u16string(buffer), u"ab");
  EXPECT_EQ(list->getString("s", buffer, 1), abi::kInvalidArgument);
  EXPECT_EQ(list->getString("missing", buffer, 16), abi::kResultFalse);

  const unsigned char bytes[] = {1, 2, 3};
  EXPECT_EQ(list->setBinary("b", bytes, 3), abi::kResultOk);
  const void* data = nullptr;
  abi::uint32 size = 0;
  EXPECT_EQ(list->getBinary("b", &data, &size), abi::kResultOk);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(std::memcmp(data, bytes, 3), 0);
  EXPECT_EQ(list->setBinary("big", bytes, 268'435'457), abi::kOutOfMemory);
  EXPECT_EQ(list->getBinary("s", &data, &size), abi::kResultFalse);
}

TEST(Vst3MemoryStream, WritesPastTheEndFillWithZeros) {
  // Seeks clamp to the length, so writing at 20 of an empty stream needs 20 bytes there first.
  auto stream = MemoryStream::make();
  abi::int64 at = 0;
  EXPECT_EQ(stream->seek(20, abi::IBStream::kIBSeekSet, &at), abi::kResultOk);
  EXPECT_EQ(at, 0);
  auto padded = MemoryStream::make(std::vector<std::uint8_t>(20, 0));
  padded->seek(20, abi::IBStream::kIBSeekSet, nullptr);
  char ten[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  abi::int32 count = 0;
  EXPECT_EQ(padded->write(ten, 10, &count), abi::kResultOk);
  EXPECT_EQ(count, 10);
  EXPECT_EQ(padded->bytes().size(), 30u);
  padded->tell(&at);
  EXPECT_EQ(at, 30);
  EXPECT_EQ(padded->seek(100, abi::IBStream::kIBSeekEnd, &at), abi::kResultOk);
  EXPECT_EQ(at, 30);
  EXPECT_EQ(padded->seek(0, 7, &at), abi::kInvalidArgument);
  EXPECT_EQ(padded->tell(nullptr), abi::kInvalidArgument);
  padded->seek(-5, abi::IBStream::kIBSeekCur, &at);
  char back[10] = {};
  EXPECT_EQ(padded->read(back, 10, &count), abi::kResultOk);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(padded->write(nullptr, 1, &count), abi::kResultFalse);
  padded->seek(0, abi::IBStream::kIBSeekSet, nullptr);
  EXPECT_EQ(padded->write(ten, 0, nullptr), abi::kResultOk);
  EXPECT_EQ(padded->seek(kMaxStreamBytes, abi::IBStream::kIBSeekSet, &at), abi::kResultOk);
  EXPECT_EQ(at, 30);

  // A write beyond 64 MiB is refused and changes nothing.
  auto full = MemoryStream::make(std::vector<std::uint8_t>(kMaxStreamBytes, 0));
  full->seek(0, abi::IBStream::kIBSeekEnd, nullptr);
  EXPECT_EQ(full->write(ten, 1, &count), abi::kResultFalse);
  EXPECT_EQ(full->bytes().size(), static_cast<std::size_t>(kMaxStreamBytes));
}

}  // namespace
}  // namespace tessaphon::vst3_host
