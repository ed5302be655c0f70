#include "RequestForwarding.h"

#include "RegisterMap.h"

namespace {

constexpr int FUNCTION_WRITE_SINGLE_REGISTER = 6;
constexpr int FUNCTION_WRITE_MULTIPLE_REGISTERS = 16;
constexpr int FUNCTION_WRITE_AND_READ_REGISTERS = 23;
constexpr int MBAP_LENGTH = 8;  // MBAP header and function code

constexpr int SETTINGS[] = {RegisterMap::FAILSAFE_CURRENT, RegisterMap::FAILSAFE_TIMEOUT,
                            RegisterMap::REGBRIDGE_CURRENT};

int32_t word(const uint8_t *request, int offset)
{
    return (request[offset] << 8) | request[offset + 1];
}

}

std::optional<ModbusRequestHeader> parseRequestHeader(const uint8_t *request, int length)
{
    if (length < MBAP_LENGTH)
        return std::nullopt;
    ModbusRequestHeader header{word(request, 0), word(request, 2), word(request, 4), request[6], request[7], 0, 0};
    switch (header.functionCode) {
    case FUNCTION_WRITE_SINGLE_REGISTER:
        if (length < MBAP_LENGTH + 4)
            return std::nullopt;
        header.address = word(request, 8);
        header.quantity = 1;
        break;
    case FUNCTION_WRITE_MULTIPLE_REGISTERS:
        if (length < MBAP_LENGTH + 4)
            return std::nullopt;
        header.address = word(request, 8);
        header.quantity = word(request, 10);
        break;
    case FUNCTION_WRITE_AND_READ_REGISTERS:
        if (length < MBAP_LENGTH + 8)
            return std::nullopt;
        header.address = word(request, 12);
        header.quantity = word(request, 14);
        break;
    default:
        break;
    }
    return header;
}

std::vector<int> writtenSettings(const ModbusRequestHeader &header)
{
    std::vector<int> written;
    for (int address : SETTINGS) {
        if (address >= header.address && address < header.address + header.quantity)
            written.push_back(address);
    }
    return written;
}
