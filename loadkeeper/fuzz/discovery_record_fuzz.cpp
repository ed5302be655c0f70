// One discovery datagram: a record that decodes encodes to a datagram that
// decodes to the same record.
#include <cstdlib>

#include "discovery_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  RouterDiscoveryInfo record;
  if (!record.decode(data, size)) return 0;
  discovery_record_acceptable(record, record.getRdiIpAddr(), 0x0100a8c0, 0x00ffffff);
  uint8_t datagram[DISCOVERY_RECORD_SIZE];
  record.encode(datagram);
  RouterDiscoveryInfo back;
  if (!back.decode(datagram, sizeof datagram) || back.getRdiSerialNumber() != record.getRdiSerialNumber() ||
      back.getRdiHwAddr() != record.getRdiHwAddr() || back.getRdiIpAddr() != record.getRdiIpAddr() ||
      back.getRdiRequestType() != record.getRdiRequestType() || back.getRdiDeviceType() != record.getRdiDeviceType())
    abort();
  return 0;
}
