/*
 * Checks raw Modbus TCP write requests before they are carried out and picks out the settings they
 * change. checkRequest chooses a check by function code; each check tests the frame length first,
 * then quantities, then addresses, and last the setting values. The result carries either an
 * exception code or the list of accepted settings. Nothing here writes a register, and requests
 * with other function codes pass with an empty result.
 */
#include "RequestForwarding.h"

#include <modbus.h>

#include "RegisterMap.h"

namespace {

constexpr int FUNCTION_WRITE_SINGLE_REGISTER = 6;
constexpr int FUNCTION_WRITE_MULTIPLE_REGISTERS = 16;
constexpr int FUNCTION_WRITE_AND_READ_REGISTERS = 23;
constexpr int MBAP_LENGTH = 8;  // MBAP header and function code

// Where the value or the byte count stands in a frame of each write function.
constexpr int SINGLE_VALUE_OFFSET = MBAP_LENGTH + 2;
// Address in bytes 8-9 and quantity in 10-11 put the byte count at 12.
constexpr int MULTIPLE_BYTE_COUNT_OFFSET = MBAP_LENGTH + 4;
// Read address, read quantity, write address and write quantity take bytes 8-15, so the byte count
// is at 16.
constexpr int COMBINED_BYTE_COUNT_OFFSET = MBAP_LENGTH + 8;

// The Modbus limits of one request.
constexpr int MAX_WRITE_QUANTITY = MODBUS_MAX_WRITE_REGISTERS;
constexpr int MAX_COMBINED_READ_QUANTITY = MODBUS_MAX_WR_READ_REGISTERS;
constexpr int MAX_COMBINED_WRITE_QUANTITY = MODBUS_MAX_WR_WRITE_REGISTERS;

constexpr int MINIMUM_CHARGING_CURRENT = 6;
constexpr int MINIMUM_FAILSAFE_TIMEOUT = 1;

// Registers outside this list, such as ALIVE_WORD, can be written but are neither bounded nor
// reported. A new setting needs an entry here and a case in settingAllowed, whose default accepts
// any value.
constexpr int SETTINGS[] = {RegisterMap::FAILSAFE_CURRENT, RegisterMap::FAILSAFE_TIMEOUT,
                            RegisterMap::REGBRIDGE_CURRENT};

// Modbus sends the high byte first: 0x01 0x2C is 300. The caller must have checked that both bytes
// are inside the frame.
int32_t word(const uint8_t *request, int offset)
{
    return (request[offset] << 8) | request[offset + 1];
}

bool insideHoldingRegisters(int address, int quantity)
{
    // Added as int, so a high address cannot wrap around: 6000 with quantity 1 passes, with
    // quantity 2 it does not.
    return address + quantity <= RegisterMap::HOLDING_REGISTER_COUNT;
}

RequestCheck exception(uint8_t code)
{
    RequestCheck check;
    check.exception = code;
    return check;
}

// The byte count before the values matches the quantity, and the frame holds them.
bool valuesComplete(const uint8_t *request, int length, int byteCountOffset, int quantity)
{
    // The caller has already made sure that the frame reaches this byte.
    int byteCount = request[byteCountOffset];
    return byteCount == 2 * quantity && length >= byteCountOffset + 1 + byteCount;
}

// The settings among `quantity` registers written from `address`, whose
// values start at `valuesOffset`; one value out of bounds refuses them all.
RequestCheck settingValues(const uint8_t *request, int valuesOffset, int address, int quantity,
                           const SettingBounds &bounds)
{
    ModbusRequestHeader range{};
    range.address = address;
    range.quantity = quantity;
    RequestCheck check;
    for (int setting : writtenSettings(range)) {
        // Each register takes two bytes: in a write from 2000, the value of setting 2002 starts 4
        // bytes after valuesOffset.
        uint16_t value = word(request, valuesOffset + 2 * (setting - address));
        if (!settingAllowed(setting, value, bounds)) {
            // A fresh result, so settings accepted earlier in the loop are not passed on with the
            // refusal.
            RequestCheck refused = exception(MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
            refused.refusedAddress = setting;
            refused.refusedValue = value;
            return refused;
        }
        check.settings.push_back({setting, value});
    }
    return check;
}

RequestCheck checkSingleWrite(const uint8_t *request, int length, const SettingBounds &bounds)
{
    // The value ends at byte 11, so 12 bytes are needed; this function carries no byte count.
    if (length < SINGLE_VALUE_OFFSET + 2)
        return exception(MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
    int address = word(request, MBAP_LENGTH);
    if (!insideHoldingRegisters(address, 1))
        return exception(MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
    return settingValues(request, SINGLE_VALUE_OFFSET, address, 1, bounds);
}

RequestCheck checkMultipleWrite(const uint8_t *request, int length, const SettingBounds &bounds)
{
    if (length < MULTIPLE_BYTE_COUNT_OFFSET + 1)
        return exception(MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
    int address = word(request, MBAP_LENGTH);
    int quantity = word(request, MBAP_LENGTH + 2);
    // The quantity is bounded before the byte count is compared. Two registers need a count of 4
    // and a frame of at least 17 bytes.
    if (quantity < 1 || quantity > MAX_WRITE_QUANTITY ||
        !valuesComplete(request, length, MULTIPLE_BYTE_COUNT_OFFSET, quantity))
        return exception(MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
    if (!insideHoldingRegisters(address, quantity))
        return exception(MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
    return settingValues(request, MULTIPLE_BYTE_COUNT_OFFSET + 1, address, quantity, bounds);
}

RequestCheck checkCombinedWrite(const uint8_t *request, int length, const SettingBounds &bounds)
{
    if (length < COMBINED_BYTE_COUNT_OFFSET + 1)
        return exception(MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
    int readAddress = word(request, MBAP_LENGTH);
    int readQuantity = word(request, MBAP_LENGTH + 2);
    int writeAddress = word(request, MBAP_LENGTH + 4);
    int writeQuantity = word(request, MBAP_LENGTH + 6);
    if (readQuantity < 1 || readQuantity > MAX_COMBINED_READ_QUANTITY || writeQuantity < 1 ||
        writeQuantity > MAX_COMBINED_WRITE_QUANTITY ||
        !valuesComplete(request, length, COMBINED_BYTE_COUNT_OFFSET, writeQuantity))
        return exception(MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
    // The read range has to fit as well, although only the written range can change settings.
    if (!insideHoldingRegisters(readAddress, readQuantity) || !insideHoldingRegisters(writeAddress, writeQuantity))
        return exception(MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
    return settingValues(request, COMBINED_BYTE_COUNT_OFFSET + 1, writeAddress, writeQuantity, bounds);
}

}

// Answers nothing when the frame is too short for the fields its function code needs. For other
// function codes address and quantity stay 0, so writtenSettings finds no settings in them.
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
        // Bytes 8-11 describe the read part; the header keeps the written range, as for the other
        // two functions.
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
        // The end is exclusive: address 2001 with quantity 2 covers 2001 and 2002 and so finds
        // FAILSAFE_TIMEOUT alone. Quantity 0 finds nothing.
        if (address >= header.address && address < header.address + header.quantity)
            written.push_back(address);
    }
    return written;
}

bool settingAllowed(int address, int value, const SettingBounds &bounds)
{
    switch (address) {
    case RegisterMap::FAILSAFE_CURRENT:
    case RegisterMap::REGBRIDGE_CURRENT:
        // Zero is allowed apart from the range. With a maximum of 32, both 5 and 33 are refused;
        // with a maximum below 6, only 0 passes.
        return value == 0 || (value >= MINIMUM_CHARGING_CURRENT && value <= bounds.maximumCurrent);
    case RegisterMap::FAILSAFE_TIMEOUT:
        return value >= MINIMUM_FAILSAFE_TIMEOUT;
    default:
        return true;
    }
}

RequestCheck checkRequest(const uint8_t *request, int length, const SettingBounds &bounds)
{
    // Too short to hold a function code, so there is no write to judge and the result stays empty.
    if (length < MBAP_LENGTH)
        return RequestCheck{};
    switch (request[MBAP_LENGTH - 1]) {
    case FUNCTION_WRITE_SINGLE_REGISTER:
        return checkSingleWrite(request, length, bounds);
    case FUNCTION_WRITE_MULTIPLE_REGISTERS:
        return checkMultipleWrite(request, length, bounds);
    case FUNCTION_WRITE_AND_READ_REGISTERS:
        return checkCombinedWrite(request, length, bounds);
    default:
        return RequestCheck{};
    }
}
