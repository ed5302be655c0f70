#pragma once

#include <cstdint>
#include <ctime>

// The register map an energy manager reads: the register number is the
// Modbus data address itself.
namespace RegisterMap {

constexpr int HOLDING_REGISTER_COUNT = 6001;
constexpr int INPUT_REGISTER_COUNT = 1514;

struct TextBlock {
    int first;
    int length;
};

constexpr TextBlock SERIAL_NUMBER{100, 30};
constexpr TextBlock CHARGE_POINT_ID{130, 60};
constexpr TextBlock CUSTOMER{190, 20};
constexpr TextBlock MODEL{210, 20};
constexpr TextBlock VERSION{230, 60};

// Input registers; the 32-bit values take the register and the next one.
constexpr int LOCAL_DATE = 290;
constexpr int LOCAL_TIME = 294;
constexpr int LOCAL_TIME_LOW_WORD = 295;
constexpr int MAXIMUM_POWER = 400;
constexpr int PHASE_TYPE = 404;
constexpr int CONNECTOR_STATUS = 1000;
constexpr int CHARGING = 1001;
constexpr int EQUIPMENT_STATE = 1002;
constexpr int CABLE_STATE = 1004;
constexpr int VENDOR_ERROR_CODE = 1006;
constexpr int CURRENT_L1 = 1008;         // then L2, L3 every second register
constexpr int VOLTAGE_L1 = 1014;         // then L2, L3 every second register
constexpr int TOTAL_ACTIVE_POWER = 1020;
constexpr int ACTIVE_POWER_L1 = 1024;    // then L2, L3 every fourth register
constexpr int ACTIVE_ENERGY = 1036;
constexpr int OFFERED_CURRENT = 1100;
constexpr int MINIMUM_CURRENT = 1102;
constexpr int MAXIMUM_CURRENT = 1104;
constexpr int PROXIMITY_PILOT_CURRENT = 1106;
constexpr int SESSION_ENERGY = 1502;
constexpr int SESSION_START = 1504;
constexpr int SESSION_DURATION = 1508;
constexpr int SESSION_END = 1512;

// Holding registers.
constexpr int FAILSAFE_CURRENT = 2000;
constexpr int FAILSAFE_TIMEOUT = 2002;
constexpr int REGBRIDGE_CURRENT = 5004;
constexpr int ALIVE_WORD = 6000;

constexpr int VOLTS_PER_PHASE = 230;
constexpr double VOLTAGE_DIVISOR = 1000.0;
// The agent counts energy in Wh; register 1036-1037 shows kWh.
constexpr double ENERGY_DIVISOR = 1000.0;

// The agent's integer through single precision, divided, rounded half away
// from zero; negative results give 0.
uint32_t scaledValue(int64_t value, double divisor);

// Local time as the decimal numbers HHMMSS and YYMMDD.
uint32_t localTimeOfDay(std::time_t time);
uint32_t localDate(std::time_t time);

// Equipment state and cable state; cableState answers -1 when the register
// keeps its value.
int32_t equipmentState(int32_t stationStatus, int32_t connectorStatus);
int32_t cableState(int32_t pilotState, int32_t proximityState);

}
