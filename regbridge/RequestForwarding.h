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
