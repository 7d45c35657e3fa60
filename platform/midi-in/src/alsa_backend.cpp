#include <alsa/asoundlib.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <thread>
#include <utility>

#include <fmt/core.h>

#include "seq_event.hpp"
#include "tessaphon/midi_in/midi_in.hpp"

namespace tessaphon::midi_in {

namespace {

class AlsaClient final : public Client {
 public:
  explicit AlsaClient(snd_seq_t* seq) : seq_(seq) {}
  ~AlsaClient() override {
    if (seq_) snd_seq_close(seq_);
  }
  snd_seq_t* release() { return std::exchange(seq_, nullptr); }
  snd_seq_t* seq() const { return seq_; }

  std::vector<PortAddress> input_ports() override {
    std::vector<PortAddress> ports;
    snd_seq_client_info_t* client = nullptr;
    snd_seq_port_info_t* port = nullptr;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    snd_seq_client_info_set_client(client, -1);
    const int self = snd_seq_client_id(seq_);
    while (snd_seq_query_next_client(seq_, client) >= 0) {
      const int id = snd_seq_client_info_get_client(client);
      if (id == self) continue;
      snd_seq_port_info_set_client(port, id);
      snd_seq_port_info_set_port(port, -1);
      while (snd_seq_query_next_port(seq_, port) >= 0) {
        const unsigned caps = snd_seq_port_info_get_capability(port);
        const unsigned want = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
        if ((caps & want) == want) ports.push_back({id, snd_seq_port_info_get_port(port)});
      }
    }
    return ports;
  }

  std::expected<std::string, std::string> port_full_name(PortAddress address) override {
    snd_seq_client_info_t* client = nullptr;
    snd_seq_port_info_t* port = nullptr;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    int rc = snd_seq_get_any_client_info(seq_, address.client, client);
    if (rc < 0) return std::unexpected(std::string(snd_strerror(rc)));
    rc = snd_seq_get_any_port_info(seq_, address.client, address.port, port);
    if (rc < 0) return std::unexpected(std::string(snd_strerror(rc)));
    return fmt::format("{}:{} {}:{}", snd_seq_client_info_get_name(client), snd_seq_port_info_get_name(port),
                       address.client, address.port);
  }

 private:
  snd_seq_t* seq_;
};

class AlsaConnection final : public Connection {
 public:
  AlsaConnection(snd_seq_t* seq, int port, PortAddress source, MessageCallback callback, void* data)
      : seq_(seq), port_(port), source_(source), callback_(callback), data_(data) {
    stop_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    snd_midi_event_new(256, &parser_);
    snd_midi_event_no_status(parser_, 1);
    thread_ = std::thread([this] { run(); });
  }
  ~AlsaConnection() override {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(stop_fd_, &one, sizeof one);
    if (thread_.joinable()) thread_.join();
    snd_seq_disconnect_from(seq_, port_, source_.client, source_.port);
    snd_seq_delete_simple_port(seq_, port_);
    snd_seq_close(seq_);
    if (parser_) snd_midi_event_free(parser_);
    ::close(stop_fd_);
  }

 private:
  void run() {
    pthread_setname_np(pthread_self(), "midi-input");
    const int count = snd_seq_poll_descriptors_count(seq_, POLLIN);
    std::array<pollfd, 8> fds{};
    const int used = snd_seq_poll_descriptors(seq_, fds.data() + 1, std::min<int>(count, 7), POLLIN);
    fds[0] = {stop_fd_, POLLIN, 0};
    std::array<std::uint8_t, 256> bytes{};
    for (;;) {
      if (::poll(fds.data(), static_cast<nfds_t>(used + 1), -1) < 0 && errno != EINTR) return;
      if (fds[0].revents & POLLIN) return;
      snd_seq_event_t* event = nullptr;
      while (snd_seq_event_input(seq_, &event) >= 0 && event) {
        const std::size_t n = decode_seq_event(*event, source_, parser_, bytes);
        if (n > 0) callback_(data_, std::span<const std::uint8_t>(bytes.data(), n));
        if (snd_seq_event_input_pending(seq_, 0) <= 0) break;
      }
    }
  }

  snd_seq_t* seq_;
  int port_;
  PortAddress source_;
  MessageCallback callback_;
  void* data_;
  int stop_fd_ = -1;
  snd_midi_event_t* parser_ = nullptr;
  std::thread thread_;
};

class AlsaBackend final : public Backend {
 public:
  std::expected<std::unique_ptr<Client>, std::string> create_client(std::string_view name) override {
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0)
      return std::unexpected(std::string(kInitFailed));
    snd_seq_set_client_name(seq, std::string(name).c_str());
    return std::make_unique<AlsaClient>(seq);
  }

  std::expected<std::unique_ptr<Connection>, ConnectError> connect(std::unique_ptr<Client> client, PortAddress source,
                                                                   std::string_view port_name,
                                                                   MessageCallback callback, void* data) override {
    auto* alsa = dynamic_cast<AlsaClient*>(client.get());
    if (!alsa) return std::unexpected(ConnectError{false, "not a sequencer client", std::move(client)});
    const int port = snd_seq_create_simple_port(alsa->seq(), std::string(port_name).c_str(),
                                                SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                                SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (port < 0) return std::unexpected(ConnectError{false, snd_strerror(port), std::move(client)});
    const int rc = snd_seq_connect_from(alsa->seq(), port, source.client, source.port);
    if (rc < 0) {
      snd_seq_delete_simple_port(alsa->seq(), port);
      return std::unexpected(ConnectError{rc == -EINVAL || rc == -ENOENT, snd_strerror(rc), std::move(client)});
    }
    return std::make_unique<AlsaConnection>(alsa->release(), port, source, callback, data);
  }
};

}  // namespace

Backend& alsa_backend() {
  static AlsaBackend backend;
  return backend;
}

}  // namespace tessaphon::midi_in
