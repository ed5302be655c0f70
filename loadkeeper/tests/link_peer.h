/*
 * Stands in for the world around the link code, so its tests run without a real bus, work queues
 * or a second station. The two recorders replace global interfaces and keep what was handed to
 * them behind a mutex, because the code under test may call them from another thread. LinkPeer
 * owns one socket and cuts incoming bytes into messages with the same reassembly buffer that the
 * link tests exercise.
 */
#pragma once
// Test ends of the station link: a raw TCP peer that speaks the wire format,
// a bus that records frames, and waiting with a deadline.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bus_link.h"
#include "link_reassembly.h"
#include "proc_queue.h"

class RecordingBus : public BusLink {
public:
  bool send(const std::string &frame) override {
    std::lock_guard<std::mutex> guard(lock);
    frames.push_back(frame);
    return true;
  }
  // Returns a copy, so a test can walk through the frames while new ones are still coming in.
  std::vector<std::string> sent() {
    std::lock_guard<std::mutex> guard(lock);
    return frames;
  }

private:
  std::mutex lock;
  std::vector<std::string> frames;
};

// Catches what would go to the work queues: unit tests never touch the machine's queues.
class RecordingPoster : public ProcQueuePoster {
public:
  // Keeps the key and the id but not the payload, and reports success so that callers carry on as
  // normal.
  bool post(int key, uint8_t id, const void *, size_t, bool) override {
    std::lock_guard<std::mutex> guard(lock);
    posts.emplace_back(key, id);
    return true;
  }
  std::vector<std::pair<int, uint8_t>> posted() {
    std::lock_guard<std::mutex> guard(lock);
    return posts;
  }

private:
  std::mutex lock;
  std::vector<std::pair<int, uint8_t>> posts;
};

inline bool eventually(const std::function<bool()> &condition,
                       std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One last look after the deadline, for a condition that came true during the final sleep.
  return condition();
}

// One end of a link connection.
class LinkPeer {
public:
  // Takes over the descriptor and closes it at the end; the caller must not close it as well.
  explicit LinkPeer(int descriptor) : descriptor(descriptor) {}
  ~LinkPeer() { closeNow(); }

  // The caller owns the returned descriptor; -1 means that the connection failed.
  static int connectTo(uint16_t port) {
    const int descriptor = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
      close(descriptor);
      return -1;
    }
    return descriptor;
  }

  // MSG_NOSIGNAL turns writing to a closed connection into an error return instead of a SIGPIPE
  // that would end the test program.
  void send(const std::vector<uint8_t> &bytes) { ::send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  void closeNow() {
    if (descriptor >= 0) close(descriptor);
    descriptor = -1;
  }
  int fd() const { return descriptor; }

  // The next message with this task code, skipping others; false at the deadline.
  bool receive(uint8_t task, std::vector<uint8_t> &message,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    evcs_dlbm_message_header_s header;
    for (;;) {
      // Buffered messages come first, since one read may have brought several. Skipped ones are
      // gone for good, so tests must ask for messages in the order they arrive.
      while (buffer.next(message, header) != LinkReassemblyBuffer::kNeedMore)
        if (header.task_code == task) return true;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) return false;
      pollfd wait = {descriptor, POLLIN, 0};
      // Waits only for the time left, so a stream of other messages cannot extend the deadline.
      if (poll(&wait, 1, static_cast<int>(left)) <= 0) return false;
      uint8_t bytes[4096];
      const ssize_t count = recv(descriptor, bytes, sizeof(bytes), 0);
      if (count <= 0) return false;
      buffer.append(bytes, static_cast<size_t>(count));
    }
  }

private:
  int descriptor;
  LinkReassemblyBuffer buffer;
};
