#include "tessaphon/engine/io/render/bounce_job.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "io/render/bounce_fixture.hpp"
#include "scratch_folder.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/io/render/bounce_commands.hpp"

namespace tessaphon::engine {
namespace {

namespace fs = std::filesystem;
using testing::add_bounce_track;
using testing::bounce_sine;
using testing::read_bounce;
using testing::ScratchFolder;

constexpr std::size_t kMixFrames = 9001;  // not a whole number of blocks

// Two stereo tracks summed: the left channel carries a sine, the right a quieter one, and the
// second track adds a constant so the sum is known sample by sample.
tssn::Session mix_session() {
  auto session = tssn::new_session();
  session.name = "Mix";
  add_bounce_track(session, "Sines", {tssn::ChannelVariant::Stereo, 0},
                   {bounce_sine(kMixFrames, 440.0, 0.4f), bounce_sine(kMixFrames, 660.0, 0.2f)});
  add_bounce_track(session, "Offset", {tssn::ChannelVariant::Stereo, 0},
                   {std::vector<float>(kMixFrames, 0.1f), std::vector<float>(kMixFrames, -0.05f)});
  return session;
}

float expected_mix(std::size_t channel, std::size_t i) {
  return channel == 0 ? bounce_sine(i + 1, 440.0, 0.4f)[i] + 0.1f : bounce_sine(i + 1, 660.0, 0.2f)[i] - 0.05f;
}

// What a tool prints, or nothing when it cannot be run.
std::string bounce_tool_output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
    char chunk[256];
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) out.append(chunk, n);
    if (::pclose(pipe) != 0) out += "\n(failed)";
  }
  return out;
}

bool bounce_tool_present(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(BounceMix, EachFormatReadsBackWithinOneStep) {
  struct Case {
    const char* file;
    const char* bit_depth;
    double step;  // of the written samples
    audio::SampleFormat format;
  };
  const Case cases[] = {
      {"mix.wav", "16", 1.0 / 32768.0, audio::SampleFormat::I16},
      {"mix.wav", "24", 1.0 / 8388608.0, audio::SampleFormat::I24},
      {"mix.wav", "32f", 1e-7, audio::SampleFormat::F32},
      {"mix.aif", "16", 1.0 / 32768.0, audio::SampleFormat::I16},
      {"mix.aiff", "24", 1.0 / 8388608.0, audio::SampleFormat::I24},
      {"mix.flac", "16", 1.0 / 32768.0, audio::SampleFormat::I16},
      {"mix.flac", "24", 1.0 / 8388608.0, audio::SampleFormat::I24},
  };
  for (const auto& c : cases) {
    ScratchFolder folder;
    auto engine = engine_new(mix_session());
    const fs::path target = folder / c.file;
    const auto result = handle_bounce_mix(
        engine, {{"path", target.string()}, {"bit_depth", c.bit_depth}, {"dither", false}});
    ASSERT_TRUE(result) << to_text(result.error());
    EXPECT_EQ((*result)["bytes"].get<std::uint64_t>(), fs::file_size(target)) << c.file;
    EXPECT_DOUBLE_EQ((*result)["seconds"].get<double>(), kMixFrames / 48000.0);
    EXPECT_FALSE(fs::exists(fs::path(target.string() + ".part")));

    const auto decoded = read_bounce(target);
    ASSERT_EQ(decoded.buffer.planes.size(), 2u) << c.file << " " << c.bit_depth;
    EXPECT_EQ(decoded.info.sample_format, c.format) << c.file;
    EXPECT_EQ(decoded.info.sample_rate, 48000u);
    ASSERT_EQ(decoded.buffer.planes[0].size(), kMixFrames) << c.file;
    const auto left = bounce_sine(kMixFrames, 440.0, 0.4f);
    const auto right = bounce_sine(kMixFrames, 660.0, 0.2f);
    for (std::size_t i = 0; i < kMixFrames; i += 97) {
      EXPECT_NEAR(decoded.buffer.planes[0][i], left[i] + 0.1f, c.step) << c.file << " " << i;
      EXPECT_NEAR(decoded.buffer.planes[1][i], right[i] - 0.05f, c.step) << c.file << " " << i;
    }

    // Other programs read the same shape.
    if (bounce_tool_present("soxi")) {
      EXPECT_EQ(bounce_tool_output("soxi -c '" + target.string() + "'"), "2\n") << c.file;
      EXPECT_EQ(bounce_tool_output("soxi -s '" + target.string() + "'"), std::to_string(kMixFrames) + "\n");
      EXPECT_EQ(bounce_tool_output("soxi -b '" + target.string() + "'"),
                std::string(c.bit_depth == std::string("16") ? "16" : c.bit_depth == std::string("24") ? "24" : "32") +
                    "\n")
          << c.file;
    }
    if (target.extension() == ".flac" && bounce_tool_present("flac"))
      EXPECT_EQ(bounce_tool_output("flac -t -s '" + target.string() + "'"), "");
  }
}

TEST(BounceMix, TwoBouncesAreByteIdenticalAndKeepTheirDither) {
  ScratchFolder folder;
  auto engine = engine_new(mix_session());
  for (const char* name : {"a.wav", "b.wav"})
    ASSERT_TRUE(handle_bounce_mix(engine, {{"path", (folder / name).string()}, {"bit_depth", 16}}));
  const auto first = testing::bounce_file_bytes(folder / "a.wav");
  EXPECT_EQ(first, testing::bounce_file_bytes(folder / "b.wav"));
  // With dither the 16-bit samples differ from the plain rounding somewhere.
  ASSERT_TRUE(handle_bounce_mix(engine, {{"path", (folder / "c.wav").string()}, {"bit_depth", 16}, {"dither", false}}));
  EXPECT_NE(first, testing::bounce_file_bytes(folder / "c.wav"));
}

TEST(BounceMix, NormalizingBringsThePeakToAlmostFullScale) {
  ScratchFolder folder;
  auto session = tssn::new_session();
  add_bounce_track(session, "Half", {tssn::ChannelVariant::Stereo, 0},
                   {bounce_sine(4800, 100.0, 0.5f), bounce_sine(4800, 100.0, 0.25f)});
  auto engine = engine_new(session);
  const fs::path target = folder / "loud.wav";
  const auto result =
      handle_bounce_mix(engine, {{"path", target.string()}, {"normalize", true}, {"bit_depth", "32"}});
  ASSERT_TRUE(result) << to_text(result.error());
  EXPECT_NEAR((*result)["peak_db"].get<double>(), -0.1, 1e-4);
  const auto decoded = read_bounce(target);
  ASSERT_EQ(decoded.buffer.planes.size(), 2u);
  const auto original = bounce_sine(4800, 100.0, 0.5f);
  const float gain = kNormalizedPeak / 0.5f;
  for (std::size_t i = 0; i < 4800; i += 50) EXPECT_FLOAT_EQ(decoded.buffer.planes[0][i], original[i] * gain) << i;

  // Silence keeps unity gain and reports the floor.
  auto quiet = tssn::new_session();
  add_bounce_track(quiet, "Silence", {tssn::ChannelVariant::Mono, 0}, {std::vector<float>(2000, 0.0f)});
  auto still = engine_new(quiet);
  const auto silent = handle_bounce_mix(still, {{"path", (folder / "quiet.wav").string()}, {"normalize", true}});
  ASSERT_TRUE(silent) << to_text(silent.error());
  EXPECT_EQ((*silent)["peak_db"].get<double>(), -144.0);
  EXPECT_EQ((*silent)["lufs"].get<double>(), -144.0);
}

TEST(BounceMix, ProgressCoversBothPassesOfANormalizedBounce) {
  ScratchFolder folder;
  auto job = bounce_mix(std::make_shared<const tssn::Session>(mix_session()), folder / "p.wav", 0, 4096, {},
                        BounceSource::main(), true, false);
  ASSERT_TRUE(job) << to_text(job.error());
  EXPECT_EQ(bounce_progress(*job), 0.0);
  ASSERT_EQ(advance_bounce(*job), false);  // one block of the measuring pass
  EXPECT_DOUBLE_EQ(bounce_progress(*job), 0.125);
  int slices = 0;
  // A slice that is always out of time still renders one block.
  while (true) {
    auto done = advance_bounce_until(*job, [] { return true; });
    ASSERT_TRUE(done);
    ++slices;
    if (*done) break;
  }
  EXPECT_EQ(bounce_progress(*job), 1.0);
  // The rest of the measuring pass, its end, the writing pass and its end.
  EXPECT_EQ(slices, 3 + 1 + 4 + 1);
  EXPECT_TRUE(finish_bounce(*job));
}

TEST(BounceMix, FoldsASurroundMixDownToStereo) {
  ScratchFolder folder;
  auto session = tssn::new_session();
  session.outputs[0].format = {tssn::ChannelVariant::Surround51, 0};
  std::vector<std::vector<float>> channels(6, std::vector<float>(2400, 0.0f));
  channels[0].assign(2400, 0.3f);  // L
  channels[2].assign(2400, 0.2f);  // C
  channels[3].assign(2400, 0.5f);  // LFE
  channels[5].assign(2400, 0.4f);  // Rs
  add_bounce_track(session, "Room", {tssn::ChannelVariant::Surround51, 0}, std::move(channels));
  auto engine = engine_new(session);

  ASSERT_TRUE(handle_bounce_mix(engine, {{"path", (folder / "six.wav").string()}, {"bit_depth", "32f"}}));
  const auto six = read_bounce(folder / "six.wav");
  ASSERT_EQ(six.buffer.planes.size(), 6u);
  EXPECT_EQ(six.info.channel_mask, 0x3Fu);
  EXPECT_FLOAT_EQ(six.buffer.planes[3][100], 0.5f);

  const auto folded = handle_bounce_mix(
      engine, {{"path", (folder / "two.wav").string()}, {"bit_depth", "32f"}, {"fold_down", " Stereo "}});
  ASSERT_TRUE(folded) << to_text(folded.error());
  const auto two = read_bounce(folder / "two.wav");
  ASSERT_EQ(two.buffer.planes.size(), 2u);
  const float half = 0.70710677f;
  EXPECT_NEAR(two.buffer.planes[0][100], 0.3f + 0.2f * half, 1e-6f);
  EXPECT_NEAR(two.buffer.planes[1][100], 0.2f * half + 0.4f * half, 1e-6f);

  // A stereo mix is written as it is.
  auto stereo = engine_new(mix_session());
  ASSERT_TRUE(handle_bounce_mix(stereo, {{"path", (folder / "st.wav").string()}, {"fold_down", "stereo"}}));
  EXPECT_EQ(read_bounce(folder / "st.wav").buffer.planes.size(), 2u);
}

TEST(BounceMix, SurroundLoudnessWeighsTheSpeakers) {
  // The same tone in the LFE, the left front and a rear surround of a 7.1 mix.
  auto loudness_of = [](std::size_t channel) {
    ScratchFolder folder;
    auto session = tssn::new_session();
    session.outputs[0].format = {tssn::ChannelVariant::Surround71, 0};
    std::vector<std::vector<float>> channels(8, std::vector<float>(48000, 0.0f));
    channels[channel] = bounce_sine(48000, 997.0, 0.25f);
    add_bounce_track(session, "Tone", {tssn::ChannelVariant::Surround71, 0}, std::move(channels));
    auto engine = engine_new(session);
    const auto result = handle_bounce_mix(engine, {{"path", (folder / "t.wav").string()}});
    EXPECT_TRUE(result);
    return result ? (*result)["lufs"].get<double>() : 0.0;
  };
  const double front = loudness_of(0);
  EXPECT_EQ(loudness_of(3), -144.0);  // the LFE does not count
  EXPECT_NEAR(loudness_of(4) - front, 1.5, 0.05);  // a surround counts +1.5 dB
}

TEST(BounceMix, BouncesABusByName) {
  ScratchFolder folder;
  auto session = mix_session();
  const auto bus = tssn::ensure_bus(session, "Drums", {tssn::ChannelVariant::Stereo, 0});
  ASSERT_TRUE(bus);
  session.tracks[1].mixer.output = tssn::OutputTarget::to_bus(*bus);
  auto engine = engine_new(session);
  ASSERT_TRUE(handle_bounce_mix(
      engine, {{"path", (folder / "bus.wav").string()}, {"source", " drums "}, {"bit_depth", "32f"}}));
  const auto decoded = read_bounce(folder / "bus.wav");
  ASSERT_EQ(decoded.buffer.planes.size(), 2u);
  EXPECT_FLOAT_EQ(decoded.buffer.planes[0][10], 0.1f);
  EXPECT_FLOAT_EQ(decoded.buffer.planes[1][10], -0.05f);
  ASSERT_TRUE(handle_bounce_mix(engine, {{"path", (folder / "main.wav").string()}, {"source", " MAIN "}, {"bit_depth", "32f"}}));
  EXPECT_NEAR(read_bounce(folder / "main.wav").buffer.planes[0][10], bounce_sine(11, 440.0, 0.4f)[10], 1e-6f);
}

TEST(BounceMix, TheFormatComesFromTheExtensionUnlessGiven) {
  struct Case {
    const char* file;
    nlohmann::json format;
    audio::FileKind kind;
  };
  const Case cases[] = {
      {"loud.FLAC", nullptr, audio::FileKind::Flac},  // capitals
      {"plain", nullptr, audio::FileKind::Wav},        // no extension: WAV under that very name
      {".hidden", nullptr, audio::FileKind::Wav},      // a leading dot is no extension
      {"x.wav", "aiff", audio::FileKind::Aiff},
      {"x.flac", 7, audio::FileKind::Flac},  // a number is ignored
      {"y.bin", "..FLAC", audio::FileKind::Flac},
  };
  for (const auto& c : cases) {
    ScratchFolder folder;
    auto engine = engine_new(mix_session());
    nlohmann::json params = {{"path", (folder / c.file).string()}};
    if (!c.format.is_null()) params["format"] = c.format;
    const auto result = handle_bounce_mix(engine, params);
    ASSERT_TRUE(result) << c.file << ": " << to_text(result.error());
    const auto bytes = testing::bounce_file_bytes(folder / c.file);
    const auto info = audio::audio_file_info({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, std::nullopt);
    ASSERT_TRUE(info) << c.file;
    EXPECT_EQ(info->container, c.kind) << c.file;
  }
}

TEST(BounceMix, ReadsBitDepthAndFoldDownLeniently) {
  const std::pair<nlohmann::json, audio::BitDepth> depths[] = {
      {16, audio::BitDepth::Int16},       {"16", audio::BitDepth::Int16},   {32, audio::BitDepth::Float32},
      {"32", audio::BitDepth::Float32},   {"32f", audio::BitDepth::Float32}, {24, audio::BitDepth::Int24},
      {20, audio::BitDepth::Int24},       {16.0, audio::BitDepth::Int24},   {"x", audio::BitDepth::Int24},
      {nullptr, audio::BitDepth::Int24},
  };
  for (const auto& [value, depth] : depths)
    EXPECT_EQ(parse_bounce_bit_depth({{"bit_depth", value}}), depth) << value.dump();

  const std::pair<nlohmann::json, bool> folds[] = {
      {true, false}, {2, false}, {"stereo", true}, {" STEREO\t", true}, {"none", false}, {"", false}, {"  ", false},
  };
  for (const auto& [value, fold] : folds) {
    const auto parsed = parse_fold_down("file.bounce_mix", {{"fold_down", value}});
    ASSERT_TRUE(parsed) << value.dump();
    EXPECT_EQ(*parsed, fold) << value.dump();
  }
  EXPECT_EQ(parse_fold_down("file.bounce_mix", nlohmann::json::object()), false);
}

TEST(BounceMix, RefusalsNameTheProblemAndCreateNothing) {
  ScratchFolder folder;
  auto engine = engine_new(mix_session());
  const std::string wav = (folder / "r.wav").string();
  struct Case {
    nlohmann::json params;
    std::string text;
  };
  const Case cases[] = {
      {nlohmann::json::array(), "bad parameters for `file.bounce_mix`: `path` required"},
      {{{"path", 5}}, "bad parameters for `file.bounce_mix`: `path` required"},
      {{{"path", (folder / "r.mp3").string()}},
       "bad parameters for `file.bounce_mix`: cannot write `mp3` files (supported: wav, wave, bwf, aif, aiff, aifc, "
       "flac)"},
      {{{"path", wav}, {"format", ".Ogg"}},
       "bad parameters for `file.bounce_mix`: cannot write `.Ogg` files (supported: wav, wave, bwf, aif, aiff, aifc, "
       "flac)"},
      {{{"path", wav}, {"source", " Strings "}}, "bad parameters for `file.bounce_mix`: unknown bus `Strings`"},
      {{{"path", wav}, {"fold_down", " None"}},
       "bad parameters for `file.bounce_mix`: unknown fold_down `None` (use \"stereo\")"},
      {{{"path", wav}, {"start", 0}, {"end", 48000LL * 14400 + 1}},
       "bad parameters for `file.bounce_mix`: bounces are limited to 4 hours"},
      {{{"path", wav}, {"format", "flac"}, {"bit_depth", "32f"}},
       wav + ": unsupported audio: FLAC cannot store 32-bit float samples"},
      {{{"path", (folder / "missing" / "r.wav").string()}},
       (folder / "missing" / "r.wav").string() + ": audio I/O failed: No such file or directory (os error 2)"},
  };
  for (const auto& c : cases) {
    const auto result = handle_bounce_mix(engine, c.params);
    ASSERT_FALSE(result) << c.params.dump();
    EXPECT_EQ(to_text(result.error()), c.text) << c.params.dump();
  }
  EXPECT_TRUE(fs::is_empty(folder.path()));
  EXPECT_TRUE(check_bounce_length("file.bounce_mix", 48000, 0, 48000LL * 14400));
  EXPECT_FALSE(check_bounce_length("file.bounce_mix", 48000, 0, 48000LL * 14400 + 1));
  EXPECT_TRUE(check_bounce_length("file.bounce_mix", 44100, 10, 10 + 44100LL * 14400));
}

TEST(BounceMix, AnEmptySessionWritesOneSample) {
  ScratchFolder folder;
  auto engine = engine_new(tssn::new_session());
  const auto result = handle_bounce_mix(engine, {{"path", (folder / "one.wav").string()}});
  ASSERT_TRUE(result) << to_text(result.error());
  EXPECT_EQ(read_bounce(folder / "one.wav").buffer.planes.at(0).size(), 1u);
}

TEST(BounceMix, AFailedOrDroppedBounceLeavesTheTargetAsItWas) {
  ScratchFolder folder;
  const fs::path target = folder / "keep.wav";
  testing::write_text(target, "previous");
  {
    // Dropped after a few blocks, as a cancel does.
    auto job = bounce_mix(std::make_shared<const tssn::Session>(mix_session()), target, 0, 9000, {},
                          BounceSource::main(), false, false);
    ASSERT_TRUE(job);
    EXPECT_TRUE(fs::exists(folder / "keep.wav.part"));
    ASSERT_TRUE(advance_bounce(*job));
  }
  EXPECT_FALSE(fs::exists(folder / "keep.wav.part"));
  EXPECT_EQ(testing::read_text(target), "previous");

  // The rename cannot put the file over a folder: the temporary goes, the folder stays.
  const fs::path occupied = folder / "taken.wav";
  fs::create_directories(occupied / "inside");
  auto engine = engine_new(mix_session());
  const auto refused = handle_bounce_mix(engine, {{"path", occupied.string()}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(to_text(refused.error()).rfind(occupied.string() + ": ", 0), 0u) << to_text(refused.error());
  EXPECT_FALSE(fs::exists(folder / "taken.wav.part"));
  EXPECT_TRUE(fs::is_directory(occupied / "inside"));
}

TEST(BounceMix, AWriteThatFailsMidwayLeavesNoPart) {
  ScratchFolder folder;
  const fs::path target = folder / "big.wav";
  testing::write_text(target, "previous");
  // A child process whose files may not grow past 64 KiB: the encoder's write fails.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {65536, 65536};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    auto session = tssn::new_session();
    add_bounce_track(session, "Long", {tssn::ChannelVariant::Stereo, 0},
                     {std::vector<float>(200000, 0.25f), std::vector<float>(200000, 0.25f)});
    auto engine = engine_new(session);
    const auto result = handle_bounce_mix(engine, {{"path", target.string()}});
    const bool told = !result && to_text(result.error()).rfind(target.string() + ": ", 0) == 0;
    ::_exit(told ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(fs::exists(folder / "big.wav.part"));
  EXPECT_EQ(testing::read_text(target), "previous");
}

}  // namespace
}  // namespace tessaphon::engine
