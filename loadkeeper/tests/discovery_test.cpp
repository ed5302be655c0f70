/*
 * Tests the discovery record's byte form, the rule for accepting received records, the ageing of
 * the neighbour table and the engine's behaviour under two threads. Time is simulated: each
 * count-down or ageing call stands for one second, so no test sits through real expiry times.
 * Records hold addresses in network byte order and the table in host order, hence the ntohl calls.
 * The last test works on the global table and poster and has to put both back.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <thread>

#include "critical_section.h"
#include "discovery.h"
#include "discovery_record.h"
#include "link_peer.h"
#include "neighbor_table.h"

namespace {

uint32_t addr(const char *text) { return inet_addr(text); }

RouterDiscoveryInfo response(const char *ip, uint8_t device_type, uint64_t serial) {
  RouterDiscoveryInfo record;
  record.setRdiIpAddr(addr(ip));
  record.setRdiRequestType(DISCOVERY_RESPONSE);
  record.setRdiDeviceType(device_type);
  record.setRdiSerialNumber(serial);
  record.setRdiHwAddr("02:00:0a:00:00:0b");
  return record;
}

TEST(DiscoveryRecord, ResponseByteForByte) {
  RouterDiscoveryInfo record = response("10.0.0.11", 1, 0x0102030405060708ull);
  record.setRdiAgeingTime(4); // the engine's own state never goes out
  record.setRdiRouteDiscComp(1);
  uint8_t bytes[DISCOVERY_RECORD_SIZE];
  record.encode(bytes);
  uint8_t expected[DISCOVERY_RECORD_SIZE] = {10, 0, 0, 11, 0, 0, 1, 0, 1};
  // The serial number is sent lowest byte first: byte 16 holds 8 and byte 23 holds 1.
  for (int i = 0; i < 8; ++i) expected[16 + i] = static_cast<uint8_t>(8 - i);
  std::memcpy(expected + 24, "02:00:0a:00:00:0b", 17);
  EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof(bytes)));

  RouterDiscoveryInfo back;
  ASSERT_TRUE(back.decode(bytes, sizeof(bytes)));
  EXPECT_EQ(back.getRdiIpAddr(), addr("10.0.0.11"));
  EXPECT_EQ(back.getRdiRequestType(), DISCOVERY_RESPONSE);
  EXPECT_EQ(back.getRdiDeviceType(), 1);
  EXPECT_EQ(back.getRdiSerialNumber(), 0x0102030405060708ull);
  EXPECT_EQ(back.getRdiHwAddr(), "02:00:0a:00:00:0b");
}

// A length of 47 is one byte short and refused. With 64 bytes of A the record is accepted, but its
// MAC text has no end within the field and comes back empty.
TEST(DiscoveryRecord, ShortDatagramsAndBadTextsAreRefused) {
  uint8_t bytes[64];
  std::memset(bytes, 'A', sizeof(bytes)); // MAC field without a terminator
  RouterDiscoveryInfo record;
  EXPECT_FALSE(record.decode(bytes, 47));
  EXPECT_FALSE(record.decode(bytes, 0));
  ASSERT_TRUE(record.decode(bytes, 64)); // longer: the first 48 bytes count
  EXPECT_EQ(record.getRdiHwAddr(), "");
}

TEST(DiscoveryRecord, OnlyRecordsFromTheirOwnAddressOnTheSubnet) {
  const uint32_t eth0 = addr("10.0.0.1");
  const uint32_t mask = addr("255.255.255.0");
  struct Case {
    const char *claimed;
    const char *source;
    bool accepted;
  };
  const Case cases[] = {
      {"10.0.0.2", "10.0.0.2", true},
      {"10.0.0.1", "10.0.0.1", true}, // our own answer
      {"10.0.0.3", "10.0.0.2", false},
      {"192.168.1.5", "192.168.1.5", false},
      {"10.0.1.2", "10.0.1.2", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(discovery_record_acceptable(response(c.claimed, 1, 1), addr(c.source), eth0, mask), c.accepted)
        << c.claimed << " from " << c.source;
  // With a mask of 0 any address would match the subnet, so the missing eth0 address has to be
  // refused on its own.
  EXPECT_FALSE(discovery_record_acceptable(response("10.0.0.2", 1, 1), addr("10.0.0.2"), 0, 0))
      << "no eth0 address yet";
}

// The last argument is the station's own role: with 1, a slave, only masters are added; with 0
// slaves are kept too. The result is 1 for a new entry and 0 for a refresh or a refusal.
TEST(NeighborTable, SlaveKeepsMastersAndEntriesExpire) {
  std::vector<UdpNeighborTable> table;
  EXPECT_EQ(neighbor_table_add_or_refresh(table, response("10.0.0.2", 0, 2), 1), 0) << "slave for slave";
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(neighbor_table_add_or_refresh(table, response("10.0.0.3", 1, 3), 1), 1);
  EXPECT_EQ(neighbor_table_add_or_refresh(table, response("10.0.0.2", 0, 2), 0), 1) << "a master keeps all";
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].getUntIpAddr(), ntohl(addr("10.0.0.3")));
  EXPECT_EQ(table[0].getUntSerialNumber(), 3u);

  for (int second = 0; second < 10; ++second) neighbor_table_count_down(table);
  EXPECT_EQ(neighbor_table_add_or_refresh(table, response("10.0.0.3", 1, 3), 0), 0) << "refresh";
  for (int second = 0; second < 14; ++second) {
    neighbor_table_count_down(table);
    EXPECT_EQ(neighbor_table_expire(table).size(), second < 4 ? 0u : (second == 4 ? 1u : 0u)) << second;
  }
  EXPECT_FALSE(neighbor_table_has_live(table, ntohl(addr("10.0.0.2"))));
  EXPECT_TRUE(neighbor_table_has_live(table, ntohl(addr("10.0.0.3"))));
  // A response while not live but not yet removed changes nothing.
  EXPECT_EQ(neighbor_table_add_or_refresh(table, response("10.0.0.2", 0, 2), 0), 0);
  EXPECT_FALSE(neighbor_table_remove_expired(table, ntohl(addr("10.0.0.3"))));
  EXPECT_TRUE(neighbor_table_remove_expired(table, ntohl(addr("10.0.0.2"))));
  EXPECT_EQ(table.size(), 1u);
}

// The sender ages the engine's state while the receiver marks answers; run
// under ThreadSanitizer, this shows a state shared without its lock.
TEST(DiscoveryEngine, SenderAndReceiverShareTheEngineState) {
  AutoIntMsgOperations engine;
  std::thread receiver([&] {
    for (int i = 0; i < 2000; ++i) engine.discoveryAnswered();
  });
  for (int i = 0; i < 2000; ++i) engine.ageDiscovery();
  receiver.join();
  // How the two threads interleaved is unknown, so one more answer sets a known start for the
  // count.
  engine.discoveryAnswered();
  for (int second = 1; second <= 4; ++second) EXPECT_FALSE(engine.ageDiscovery()) << "complete for 4 s";
  EXPECT_TRUE(engine.ageDiscovery()) << "asks again after 5 s";
}

// The table lock is what the group report and the receiver wait for: free
// again before the expiry notices are posted, however many expire together.
TEST(DiscoveryEngine, ExpiredNeighboursAreNoticedWithoutHoldingTheTable) {
  init_critical_section_variables();
  RecordingPoster poster;
  ProcQueuePoster *const saved = proc_queue_poster;
  proc_queue_poster = &poster;
  for (const char *ip : {"10.0.0.2", "10.0.0.3", "10.0.0.4"})
    neighbor_table_add_or_refresh(UdpNeighborTableInfo, response(ip, 1, 2), 0);
  for (int second = 0; second < NEIGHBOR_EXPIRY_SECONDS; ++second) neighbor_table_count_down(UdpNeighborTableInfo);

  AutoIntMsgOperations engine;
  std::thread sender([&] { engine.maintenance_udp_nbr_table(); });
  size_t posted_while_free = 99;
  const bool expired = eventually([&] {
    // Taken anew in each round and released on return, which gives the sender its turn. Count and
    // entries are read under the same lock: had the notices been posted with the table held, the
    // count would be above 0 once the entries read as expired.
    CriticalSectionGuard guard(auto_int_config_cs_elem_ptr);
    posted_while_free = poster.posted().size();
    for (const UdpNeighborTable &entry : UdpNeighborTableInfo)
      if (entry.getUntIpsecStatus()) return false;
    return true;
  });
  sender.join();
  EXPECT_TRUE(expired);
  EXPECT_EQ(posted_while_free, 0u) << "the table stayed locked through the notice wait";
  EXPECT_EQ(poster.posted(), (std::vector<std::pair<int, uint8_t>>(3, {2237, 2})));
  // Both are global: the entries would leak into later tests, and the pointer would outlive the
  // local recorder.
  UdpNeighborTableInfo.clear();
  proc_queue_poster = saved;
}

} // namespace
