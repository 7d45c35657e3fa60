#pragma once
// A MIDI input layer of the tests' own: ports that come and go, connections that can be made to
// fail, and messages sent to whoever subscribed to a port. Like the sequencer, a connection only
// takes messages from the port it subscribed to.
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tessaphon/midi_in/midi_in.hpp"

namespace tessaphon::midi_in::testing {

class FakeBackend final : public Backend {
 public:
  struct Port {
    PortAddress address;
    std::optional<std::string> full_name;  // none: naming fails
    bool refuse_connect = false;
  };

  std::vector<Port> ports;
  bool fail_clients = false;
  int clients_made = 0;

  // Delivers `message` as sent by `sender` to every connection whose subscribed source it is.
  void send(PortAddress sender, std::vector<std::uint8_t> message) {
    std::lock_guard lock(state_->mutex);
    for (const auto& [id, link] : state_->links)
      if (link.source == sender) link.callback(link.data, message);
  }
  // Delivers to one connection as a direct write to its port, whoever the sender.
  void write_to_connection(std::size_t index, PortAddress sender, std::vector<std::uint8_t> message) {
    std::lock_guard lock(state_->mutex);
    auto it = state_->links.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(index));
    if (sender == it->second.source) it->second.callback(it->second.data, message);
  }
  std::size_t open_connections() const {
    std::lock_guard lock(state_->mutex);
    return state_->links.size();
  }

  std::expected<std::unique_ptr<Client>, std::string> create_client(std::string_view) override {
    if (fail_clients) return std::unexpected(std::string(kInitFailed));
    ++clients_made;
    return std::make_unique<FakeClient>(this);
  }

  std::expected<std::unique_ptr<Connection>, ConnectError> connect(std::unique_ptr<Client> client, PortAddress source,
                                                                   std::string_view, MessageCallback callback,
                                                                   void* data) override {
    const auto it = std::ranges::find(ports, source, &Port::address);
    if (it == ports.end()) return std::unexpected(ConnectError{true, "", std::move(client)});
    if (it->refuse_connect) return std::unexpected(ConnectError{false, "port busy", std::move(client)});
    std::lock_guard lock(state_->mutex);
    const int id = state_->next++;
    state_->links[id] = Link{source, callback, data};
    return std::make_unique<FakeConnection>(state_, id);
  }

 private:
  struct Link {
    PortAddress source;
    MessageCallback callback;
    void* data;
  };
  struct State {
    mutable std::mutex mutex;
    std::map<int, Link> links;
    int next = 0;
  };
  class FakeClient final : public Client {
   public:
    explicit FakeClient(FakeBackend* backend) : backend_(backend) {}
    std::vector<PortAddress> input_ports() override {
      std::vector<PortAddress> out;
      for (const Port& p : backend_->ports) out.push_back(p.address);
      return out;
    }
    std::expected<std::string, std::string> port_full_name(PortAddress address) override {
      const auto it = std::ranges::find(backend_->ports, address, &Port::address);
      if (it == backend_->ports.end() || !it->full_name) return std::unexpected(std::string("no such port"));
      return *it->full_name;
    }

   private:
    FakeBackend* backend_;
  };
  class FakeConnection final : public Connection {
   public:
    FakeConnection(std::shared_ptr<State> state, int id) : state_(std::move(state)), id_(id) {}
    ~FakeConnection() override {
      std::lock_guard lock(state_->mutex);
      state_->links.erase(id_);
    }

   private:
    std::shared_ptr<State> state_;
    int id_;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace tessaphon::midi_in::testing
