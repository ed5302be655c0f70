/*
 * Checks the pure conversions behind the registers: scaling, date and time digits, and the states
 * derived from station, connector and cable codes. Each test feeds plain numbers to one or two
 * functions, so no controller or bus is needed. Where several rules could match, the tables
 * contain inputs that show which one is tried first.
 */
#include <gtest/gtest.h>

#include "RegisterMap.h"

using namespace RegisterMap;

TEST(RegisterMap, ScaledValuesRoundHalfAwayFromZeroThroughSinglePrecision)
{
    struct Case {
        int32_t value;
        double divisor;
        uint32_t expected;
    };
    // 230.5 becomes 231, where rounding half to even would give 230.
    const Case cases[] = {
        {230500, VOLTAGE_DIVISOR, 231},
        {230499, VOLTAGE_DIVISOR, 230},
        {123456789, ENERGY_DIVISOR, 123457},  // 123456792 after the float conversion
        {1499, ENERGY_DIVISOR, 1},
        {1500, ENERGY_DIVISOR, 2},
        {-5000, VOLTAGE_DIVISOR, 0},
        {0, ENERGY_DIVISOR, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(scaledValue(c.value, c.divisor), c.expected) << c.value;
}

TEST(RegisterMap, LocalTimeAndDateAsDecimalDigits)
{
    const std::time_t morning = 1734253507;  // 15 December 2024 09:05:07 UTC
    // 9 * 10000 + 5 * 100 + 7: a leading zero disappears, so morning times have five digits.
    EXPECT_EQ(localTimeOfDay(morning), 90507u);
    EXPECT_EQ(localDate(morning), 241215u);
    EXPECT_EQ(localTimeOfDay(1735689599), 235959u);  // 31 December 2024 23:59:59
    // Year 00, month 01, day 01 leaves just 101.
    EXPECT_EQ(localDate(946684800), 101u);             // 1 January 2000
}

TEST(RegisterMap, EquipmentStateFirstRuleThatApplies)
{
    struct Case {
        int32_t station;
        int32_t connector;
        int32_t expected;
    };
    const Case cases[] = {
        {1, 8, 0},  // Initializing wins over Faulted
        {4, 8, 2},  // Faulted wins over InstallingFirmware
        {4, 7, 4},  // InstallingFirmware wins over Unavailable
        {0, 7, 3},
        {0, 2, 1},
        {8, 0, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(equipmentState(c.station, c.connector), c.expected) << c.station << "/" << c.connector;
}

TEST(RegisterMap, CableStateFromProximityThenPilot)
{
    struct Case {
        int32_t pilot;
        int32_t proximity;
        int32_t expected;
    };
    // Proximity 1 gives 0 whatever the pilot would say: pilot 3 alone gives 3. Pilot codes without
    // a cable state give -1.
    const Case cases[] = {
        {3, 1, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 2}, {4, 2, 2},
        {3, 0, 3}, {5, 0, 3}, {6, 0, -1}, {7, 0, -1}, {-1, 0, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cableState(c.pilot, c.proximity), c.expected) << c.pilot << "/" << c.proximity;
}
