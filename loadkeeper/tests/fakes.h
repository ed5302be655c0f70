/*
 * Replaces the global message poster and bus link with recorders, so that tests can inspect what
 * would have gone out. Each recorder installs itself when constructed and puts back the pointer it
 * found when destroyed, so nested ones must end in reverse order.
 */
#pragma once
// Catches what the program would queue or send.
#include <cstring>
#include <string>
#include <vector>

#include "bus_link.h"
#include "proc_queue.h"

struct PostedMessage {
  int key;
  uint8_t id;
  std::vector<unsigned char> payload;
  bool dont_wait;
};

class RecordingPoster : public ProcQueuePoster {
public:
  RecordingPoster() : previous(proc_queue_poster) { proc_queue_poster = this; }
  ~RecordingPoster() override { proc_queue_poster = previous; }
  bool post(int key, uint8_t id, const void *payload, size_t length, bool dont_wait) override {
    const auto *bytes = static_cast<const unsigned char *>(payload);
    // A null payload is stored as no bytes, whatever length was given.
    posted.push_back({key, id, std::vector<unsigned char>(bytes, bytes + (payload ? length : 0)), dont_wait});
    return true;
  }
  // Posting i must hold at least sizeof(Record) bytes, and Record must be trivially copyable.
  template <typename Record> Record payloadAs(size_t i) const {
    Record record;
    std::memcpy(&record, posted.at(i).payload.data(), sizeof(record));
    return record;
  }
  std::vector<PostedMessage> posted;

private:
  ProcQueuePoster *previous;
};

class RecordingBus : public BusLink {
public:
  RecordingBus() : previous(bus_link) { bus_link = this; }
  ~RecordingBus() override { bus_link = previous; }
  bool send(const std::string &frame) override {
    frames.push_back(frame);
    return true;
  }
  std::vector<std::string> frames;

private:
  BusLink *previous;
};
