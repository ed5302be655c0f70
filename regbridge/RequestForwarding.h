#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// The MBAP header and the written range of one answered request, read from
// the big-endian Modbus TCP frame.
struct ModbusRequestHeader {
    int32_t transactionId;
    int32_t protocolId;
    int32_t length;
    int32_t unitId;
    int32_t functionCode;
    int32_t address;   // the write start address for function 23
    int32_t quantity;  // registers written; 1 for function 6
};

// Empty when the frame is too short for its function's header.
std::optional<ModbusRequestHeader> parseRequestHeader(const uint8_t *request, int length);

// The settings registers the request wrote, in ascending order.
std::vector<int> writtenSettings(const ModbusRequestHeader &header);

// A setting register a write covers, with the value written to it.
struct SettingWrite {
    int address;
    uint16_t value;
};

// What the station allows a client to write into the settings.
struct SettingBounds {
    int32_t maximumCurrent;  // A
};

// The verdict on one received request, taken before anything is written:
// either a Modbus exception to answer with, or the settings the write
// carries once it is answered from the mapping.
struct RequestCheck {
    uint8_t exception = 0;  // 0: answer from the mapping
    int refusedAddress = -1;  // the setting whose value was refused, if any
    int refusedValue = 0;
    std::vector<SettingWrite> settings;
};

// Checks the three write functions in full (quantities, byte count, frame
// length, addresses, then the setting values); every other request is left
// to libmodbus, which writes nothing for them.
RequestCheck checkRequest(const uint8_t *request, int length, const SettingBounds &bounds);

// The rule for one setting value: a current of 0, or 6 A up to the station's
// maximum; a fail-safe timeout of at least 1 s; anything for other registers.
bool settingAllowed(int address, int value, const SettingBounds &bounds);
