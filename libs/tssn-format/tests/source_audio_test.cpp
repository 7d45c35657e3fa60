#include "tessaphon/tssn/source_audio.hpp"

#include <gtest/gtest.h>

#include "tessaphon/tssn/session.hpp"

using namespace tessaphon::tssn;
using tessaphon::audio::DecodedAudio;

namespace {

std::shared_ptr<const SourceAudio> record(float sample) {
  DecodedAudio decoded;
  decoded.buffer = {{{sample, sample}, {sample}}, 48000};
  decoded.info.channel_mask = 3;
  return build_source_audio(std::move(decoded));
}

}  // namespace

TEST(SourceAudio, BuildTakesTheChannelsOverWithTheirPeaks) {
  std::vector<float> left(33, 0.5f);
  const float* samples = left.data();
  DecodedAudio decoded;
  decoded.buffer.sample_rate = 44100;
  decoded.info.channel_mask = 3;
  decoded.buffer.planes.push_back(std::move(left));
  decoded.buffer.planes.emplace_back(10, -1.0f);
  const auto audio = build_source_audio(std::move(decoded));
  EXPECT_EQ(audio->channels[0].data(), samples);  // moved, not copied
  EXPECT_EQ(audio->sample_rate, 44100u);
  EXPECT_EQ(audio->channel_mask, 3u);
  EXPECT_EQ(audio->frames(), 10u);  // the shortest channel
  ASSERT_EQ(audio->peaks.size(), 2u);
  EXPECT_EQ(audio->peaks[0].levels.size(), 2u);
  EXPECT_EQ(audio->peaks[1].length, 10u);
  EXPECT_EQ(audio->peaks[1].levels[0][0].min, -1.0f);
}

TEST(SourceAudio, TableSharesRecordsAndComparesThemByIdentity) {
  Session a = new_session();
  const auto first = record(0.5f);
  EXPECT_EQ(insert_source_audio(a.source_audio, 7, first), nullptr);

  const Session snapshot = a;  // a copy shares the record
  EXPECT_EQ(first.use_count(), 3);
  EXPECT_TRUE(snapshot == a);

  const auto second = record(0.5f);
  EXPECT_EQ(insert_source_audio(a.source_audio, 7, second), first);  // the old record comes back
  EXPECT_EQ(find_source_audio(a.source_audio, 7), second.get());
  EXPECT_EQ(find_source_audio(snapshot.source_audio, 7),
            first.get());  // still alive in the snapshot
  // Equal samples, separately loaded: not the same table.
  EXPECT_EQ(*first, *second);
  EXPECT_FALSE(snapshot == a);

  EXPECT_EQ(remove_source_audio(a.source_audio, 8), nullptr);
  EXPECT_EQ(a.source_audio.size(), 1u);
  EXPECT_EQ(remove_source_audio(a.source_audio, 7), second);
  EXPECT_TRUE(a.source_audio.empty());
  EXPECT_EQ(find_source_audio(a.source_audio, 7), nullptr);
  EXPECT_EQ(second.use_count(), 1);  // released by the table
}
