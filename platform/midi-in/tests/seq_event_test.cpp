#include "seq_event.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace tessaphon::midi_in {
namespace {

snd_seq_event_t note_on_from(PortAddress sender) {
  snd_seq_event_t event{};
  snd_seq_ev_clear(&event);
  snd_seq_ev_set_noteon(&event, 3, 60, 100);
  event.source.client = static_cast<unsigned char>(sender.client);
  event.source.port = static_cast<unsigned char>(sender.port);
  return event;
}

TEST(SeqEvent, TakesMessagesOnlyFromTheSubscribedSource) {
  snd_midi_event_t* parser = nullptr;
  ASSERT_GE(snd_midi_event_new(64, &parser), 0);
  std::array<std::uint8_t, 16> out{};
  const PortAddress subscribed{20, 0};
  struct Case {
    PortAddress sender;
    std::size_t bytes;
  };
  const Case cases[] = {
      {{20, 0}, 3},  // the subscribed port: the message passes
      {{20, 1}, 0},  // another port of the same client
      {{129, 0}, 0},  // another client writing straight to our port
  };
  for (const Case& c : cases) {
    const std::size_t n = decode_seq_event(note_on_from(c.sender), subscribed, parser, out);
    EXPECT_EQ(n, c.bytes) << c.sender.client << ":" << c.sender.port;
    if (n == 3) {
      EXPECT_EQ((std::vector<std::uint8_t>(out.begin(), out.begin() + 3)), (std::vector<std::uint8_t>{0x93, 60, 100}));
    }
  }
  snd_midi_event_free(parser);
}

TEST(SeqEvent, WithoutASequencerAClientCannotBeMade) {
  // Containers and machines without the sequencer device fail with the layer's own sentence.
  auto client = alsa_backend().create_client("Tessaphon");
  if (client) GTEST_SKIP() << "this machine has a sequencer";
  EXPECT_EQ(client.error(), kInitFailed);
}

}  // namespace
}  // namespace tessaphon::midi_in
