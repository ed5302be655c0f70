/*
 * Moves frames between the process and the router over one ZeroMQ socket. Senders call send from
 * their own threads, while zeromqReceiverFunction loops on receive and hands each frame to
 * handle_bus_frame. Socket errors are logged and end the call, not the thread.
 */
#include "bus_link.h"

#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "bus_parsers.h"
#include "logging.h"

BusLink *bus_link = nullptr;
std::unique_ptr<ZmqBusLink> router_link;

ZmqBusLink::ZmqBusLink(const std::string &endpoint, const std::string &identity)
    : context(1), sock(context, zmq::socket_type::dealer),
      wake_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  sock.set(zmq::sockopt::routing_id, identity);
  sock.connect(endpoint);
}

bool ZmqBusLink::send(const std::string &frame) {
  std::lock_guard<std::mutex> guard(bus_lock);
  try {
    // With dontwait a frame the socket cannot take at once yields no value, so the caller gets
    // false instead of blocking with the lock held.
    const bool sent = sock.send(zmq::buffer(frame), zmq::send_flags::dontwait).has_value();
    if (sock.get(zmq::sockopt::events) & ZMQ_POLLIN) {
      const uint64_t one = 1;
      (void)!write(wake_fd, &one, sizeof one);
    }
    return sent;
  } catch (const zmq::error_t &error) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "bus send failed: %s\n", error.what());
    return false;
  }
}

std::vector<std::string> ZmqBusLink::receive(int timeout_ms) {
  int fd = -1;
  {
    std::lock_guard<std::mutex> guard(bus_lock);
    fd = sock.get(zmq::sockopt::fd);
  }
  // The descriptor only signals that the socket's state changed; an edge
  // taken by a send arrives through wake_fd.
  pollfd waiters[] = {{fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
  poll(waiters, 2, timeout_ms);
  // Resets the wake counter; the descriptor is non-blocking, so this returns at once if no wake is
  // pending. Clearing it before the drain means a later wake still ends the next poll.
  uint64_t wakes = 0;
  (void)!read(wake_fd, &wakes, sizeof wakes);
  std::vector<std::string> frames;
  std::lock_guard<std::mutex> guard(bus_lock);
  try {
    zmq::message_t message;
    // Reads until the socket is empty, since a frame left behind might raise no new edge.
    while (sock.recv(message, zmq::recv_flags::dontwait))
      frames.push_back(message.to_string());
  } catch (const zmq::error_t &error) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "bus receive failed: %s\n", error.what());
  }
  return frames;
}

void zeromqReceiverFunction() {
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "zeromqReceiverFunction \n");
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "zeromqReceiverFunction(): %d\n", static_cast<int>(syscall(SYS_gettid)));
  for (;;) {
    for (const std::string &frame : router_link->receive(-1))
      handle_bus_frame(frame);
  }
}
