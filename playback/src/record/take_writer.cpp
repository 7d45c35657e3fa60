#include "tessaphon/playback/take_writer.hpp"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include <fmt/core.h>

#include "tessaphon/audio/wav_header.hpp"
#include "tessaphon/log/log.hpp"

namespace tessaphon::playback {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kRecordTarget = "tessaphon_playback::record";

std::string system_text(int code) { return std::error_code(code, std::system_category()).message(); }

// Creates the parent folder and the new file; never opens an existing file.
std::expected<int, std::string> create_new_file(const fs::path& path) {
  if (path.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) return std::unexpected(fmt::format("{}: {}", path.string(), ec.message()));
  }
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(fmt::format("{}: {}", path.string(), system_text(errno)));
  return fd;
}

// Writes every byte; an interrupted write is repeated, a write that takes nothing is an error.
std::expected<void, std::string> write_all(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(system_text(errno));
    }
    if (n == 0) return std::unexpected(std::string("failed to write whole buffer"));
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

void set_error(RecordingTake& take, const fs::path& path, std::string_view text) {
  if (!take.error) take.error = fmt::format("{}: {}", path.string(), text);
}

float take_sample(const float* frame, std::uint64_t channels, std::uint64_t index) {
  return index < channels ? frame[index] : 0.0f;
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

RecordingTake::RecordingTake(RecordingTake&& other) noexcept { *this = std::move(other); }
RecordingTake& RecordingTake::operator=(RecordingTake&& other) noexcept {
  if (this == &other) return *this;
  close_fd(fd);
  channel_list = std::move(other.channel_list);
  current_path = std::move(other.current_path);
  completed_paths = std::move(other.completed_paths);
  error = std::move(other.error);
  part_name = std::move(other.part_name);
  peaks = std::move(other.peaks);
  track = other.track;
  frames_in_file = other.frames_in_file;
  frames_in_completed = other.frames_in_completed;
  max_frames_per_file = other.max_frames_per_file;
  fd = std::exchange(other.fd, -1);
  sample_rate = other.sample_rate;
  return *this;
}
RecordingTake::~RecordingTake() { close_fd(fd); }

void write_take_header(RecordingTake& take) {
  if (take.sample_rate == 0 || take.channel_list.empty()) {
    set_error(take, take.current_path, "a WAV needs channels and a sample rate");
    return;
  }
  const audio::WavHeaderArgs args{
      .channels = std::min<std::uint64_t>(take.channel_list.size(), 65535),
      .sample_rate = take.sample_rate,
      .bits_per_sample = 32,
      .is_float = true,
      .metadata = std::nullopt,
      .channel_mask = std::nullopt,
      .force_rf64 = false,
  };
  const auto header = audio::build_wav_header(args, take.frames_in_file);
  if (!header) {
    set_error(take, take.current_path, header.error().text);
    return;
  }
  if (::lseek(take.fd, 0, SEEK_SET) < 0) {
    set_error(take, take.current_path, system_text(errno));
    return;
  }
  if (auto written = write_all(take.fd, header->data(), header->size()); !written) {
    set_error(take, take.current_path, written.error());
    return;
  }
  if (::lseek(take.fd, 0, SEEK_END) < 0) set_error(take, take.current_path, system_text(errno));
}

std::expected<RecordingTake, std::string> create_take(std::vector<std::uint64_t> channel_list, std::uint64_t track,
                                                      const fs::path& first_path, std::uint32_t sample_rate,
                                                      PartNaming part_name, std::uint64_t max_samples_per_file) {
  auto fd = create_new_file(first_path);
  if (!fd) return std::unexpected(fd.error());
  RecordingTake take;
  take.fd = *fd;
  take.max_frames_per_file =
      std::max<std::uint64_t>(max_samples_per_file / std::max<std::uint64_t>(channel_list.size(), 1), 1);
  take.peaks = std::make_shared<TakePeaks>();
  take.peaks->channels.resize(channel_list.size());
  take.channel_list = std::move(channel_list);
  take.current_path = first_path;
  take.part_name = std::move(part_name);
  take.track = track;
  take.sample_rate = sample_rate;
  write_take_header(take);
  if (take.error) {
    // A take that could not even start leaves nothing behind.
    std::string error = *take.error;
    discard_take(take);
    return std::unexpected(std::move(error));
  }
  return take;
}

void discard_take(RecordingTake& take) {
  close_fd(take.fd);
  std::error_code ignored;
  fs::remove(take.current_path, ignored);
}

namespace {

void update_peaks(RecordingTake& take, const float* samples, std::uint64_t frames, std::uint64_t channels) {
  std::lock_guard lock(take.peaks->lock);
  std::uint64_t position = take.frames_in_completed + take.frames_in_file;
  for (std::uint64_t f = 0; f < frames; ++f, ++position) {
    const float* frame = samples + f * channels;
    const std::uint64_t bucket = position / kPeakBucketFrames;
    for (std::size_t k = 0; k < take.channel_list.size(); ++k) {
      const float v = take_sample(frame, channels, take.channel_list[k]);
      auto& list = take.peaks->channels[k];
      if (bucket < list.size()) {
        auto& [lo, hi] = list[bucket];
        if (v < lo) lo = v;
        if (v > hi) hi = v;
      } else if (position < kPeakFrameLimit) {
        list.emplace_back(v, v);
      }
    }
  }
}

// Writes `frames` frames of the block to the current file.
bool write_frames(RecordingTake& take, const float* samples, std::uint64_t frames, std::uint64_t channels,
                  std::vector<unsigned char>& bytes) {
  bytes.clear();
  for (std::uint64_t f = 0; f < frames; ++f) {
    const float* frame = samples + f * channels;
    for (std::uint64_t m : take.channel_list) {
      const std::uint32_t bits = std::bit_cast<std::uint32_t>(take_sample(frame, channels, m));
      for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<unsigned char>(bits >> (8 * b)));
    }
  }
  if (auto written = write_all(take.fd, bytes.data(), bytes.size()); !written) {
    set_error(take, take.current_path, written.error());
    return false;
  }
  update_peaks(take, samples, frames, channels);
  take.frames_in_file += frames;
  return true;
}

// Finishes the full current file and opens the next part.
bool start_next_part(RecordingTake& take) {
  write_take_header(take);
  if (take.error) return false;
  const fs::path& first = take.completed_paths.empty() ? take.current_path : take.completed_paths.front();
  const fs::path next = take.part_name(first, take.completed_paths.size() + 2);
  auto fd = create_new_file(next);
  if (!fd) {
    if (!take.error) take.error = fd.error();
    return false;
  }
  close_fd(take.fd);
  take.fd = *fd;
  take.completed_paths.push_back(take.current_path);
  take.current_path = next;
  take.frames_in_completed += take.frames_in_file;
  take.frames_in_file = 0;
  write_take_header(take);
  return !take.error;
}

void sleep_10ms() {
  timespec left{0, 10'000'000};
  while (::clock_nanosleep(CLOCK_MONOTONIC, 0, &left, &left) == EINTR) {
  }
}

}  // namespace

void write_take_block(std::vector<RecordingTake>& takes, std::vector<float>& pending, std::uint64_t channels) {
  const std::uint64_t a = std::max<std::uint64_t>(channels, 1);
  const std::uint64_t whole = pending.size() / a * a;
  std::vector<unsigned char> bytes;
  if (!takes.empty() && whole > 0) {
    for (RecordingTake& take : takes) {
      std::uint64_t done = 0;
      while (!take.error && done < whole) {
        if (take.frames_in_file < take.max_frames_per_file) {
          const std::uint64_t room = take.max_frames_per_file - take.frames_in_file;
          const std::uint64_t frames = std::min(room, (whole - done) / a);
          if (!write_frames(take, pending.data() + done, frames, a, bytes)) break;
          done += frames * a;
        } else if (!start_next_part(take)) {
          break;
        }
      }
    }
  }
  pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(whole));
}

RecordingResult finish_takes(std::vector<RecordingTake>& takes) {
  RecordingResult result;
  for (RecordingTake& take : takes) {
    if (take.fd >= 0) write_take_header(take);
    for (const fs::path& path : take.completed_paths) result.files.push_back({take.track, path});
    if (take.frames_in_file > 0) {
      result.files.push_back({take.track, take.current_path});
    } else {
      std::error_code ignored;
      fs::remove(take.current_path, ignored);
    }
    if (!result.error && take.error) result.error = take.error;
    close_fd(take.fd);
  }
  return result;
}

RecordingResult write_recorded_takes(CaptureRing& ring, std::vector<RecordingTake> takes, std::uint64_t channels) {
  try {
    std::vector<float> pending;
    bool posted = false;
    auto header_clock = std::chrono::steady_clock::now();
    for (;;) {
      const bool recording = ring.recording.load(std::memory_order_acquire);
      ring.drain_into(pending);
      write_take_block(takes, pending, channels);
      if (!posted) {
        for (const RecordingTake& take : takes)
          if (take.error) {
            ring.post_writer_error(*take.error);
            posted = true;
            break;
          }
      }
      if (!recording) return finish_takes(takes);
      const auto now = std::chrono::steady_clock::now();
      if (now - header_clock >= std::chrono::seconds(1)) {
        header_clock = now;
        for (RecordingTake& take : takes) write_take_header(take);
      }
      sleep_10ms();
    }
  } catch (const std::exception& e) {
    log::error(kRecordTarget, "take writer failed: {}", e.what());
  } catch (...) {
    log::error(kRecordTarget, "take writer failed");
  }
  // What was written so far is kept: every file that holds frames gets its final header.
  RecordingResult result = finish_takes(takes);
  result.error = std::string(kWriterInternalError);
  return result;
}

}  // namespace tessaphon::playback
