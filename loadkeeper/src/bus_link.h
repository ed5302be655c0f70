#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include <zmq.hpp>

// The one link to the station's message router, shared by the receiver and
// every sender. A seam, so that tests can catch what would be sent.
class BusLink {
public:
  virtual ~BusLink() = default;
  virtual bool send(const std::string &frame) = 0;
};

// DEALER "DLM" on the router. Sends and receives never overlap: both take
// the bus lock, and the receiver waits for input without holding it. A send
// can take the socket's wake-up edge meant for the receiver, so it passes
// the wake-up on through wake_fd.
class ZmqBusLink : public BusLink {
public:
  ZmqBusLink(const std::string &endpoint, const std::string &identity);
  bool send(const std::string &frame) override;
  // Waits up to timeout_ms (-1: no limit) for input and returns every frame that is there.
  std::vector<std::string> receive(int timeout_ms);

private:
  zmq::context_t context;
  zmq::socket_t sock;
  int wake_fd;
  std::mutex bus_lock;
};

extern BusLink *bus_link;
extern std::unique_ptr<ZmqBusLink> router_link;

// The bus receiver thread body; never returns.
void zeromqReceiverFunction();
