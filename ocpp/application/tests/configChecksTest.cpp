/*
 * Runs the checks and parsers for configuration values on literal input, without a request or an
 * answer. validateConfigValue and parseBoolText are judged by what they return, while
 * parseMeasurandList writes flags into the shared configValues. Tests that touch that shared state
 * therefore call resetConfigurationState first.
 */
#include <gtest/gtest.h>

#include <string>

#include "config/configChecks.h"
#include "config/configStore.h"
#include "testStation.h"

struct CheckCase {
    const char *value;
    int kind;
    bool valid;
};

TEST(ConfigChecks, ValuesOfEveryKind)
{
    // The reset has to come before the list of languages is stored, or it could wipe it again; the
    // language cases are checked against that list.
    resetConfigurationState();
    setConfigText(ConfigKey::SupportedDisplayLanguages, supportedDisplayLanguages);
    // The kind 6 in the last row stands for one that has no check, and such a value must be
    // refused.
    const CheckCase cases[] = {
        {"TRUE", CHECK_BOOL, true},
        {"false", CHECK_BOOL, true},
        {"True", CHECK_BOOL, true},
        {"yes", CHECK_BOOL, false},
        {"", CHECK_BOOL, false},
        {"60", CHECK_INT, true},
        {"0", CHECK_INT, true},
        {"2147483647", CHECK_INT, true},
        {"2147483648", CHECK_INT, false},
        {"4294967356", CHECK_INT, false}, // would be 60 after a 32-bit overflow
        {"99999999999999999999999", CHECK_INT, false},
        {"-1", CHECK_INT, false},
        {"+1", CHECK_INT, false},
        {" 1", CHECK_INT, false},
        {"", CHECK_INT, false},
        {"abc", CHECK_INT, false},
        {"Voltage", CHECK_LIST, true},
        {"Voltage,Current.Import.L2,Power.Offered", CHECK_LIST, true},
        {"Voltage,", CHECK_LIST, true},
        {"", CHECK_LIST, false},
        {",Voltage", CHECK_LIST, false},
        {"voltage", CHECK_LIST, false},
        {"Voltage, Power.Offered", CHECK_LIST, false},
        {"Voltage,Frequency", CHECK_LIST, false},
        {"EN", CHECK_LANGUAGE, true},
        {"en", CHECK_LANGUAGE, true},
        {"sv", CHECK_LANGUAGE, true},
        {"xx", CHECK_LANGUAGE, false},
        {"en/tr", CHECK_LANGUAGE, false},
        {"", CHECK_LANGUAGE, false},
        {"VERYLOW", CHECK_LEVEL, true},
        {"timeBased", CHECK_LEVEL, true},
        {"medium", CHECK_LEVEL, false},
        {"00:00", CHECK_TIME, true},
        {"23:59", CHECK_TIME, true},
        {"24:00", CHECK_TIME, false},
        {"7:30", CHECK_TIME, false},
        {"07:60", CHECK_TIME, false},
        {"07:30x", CHECK_TIME, false},
        {"anything", 6, false},
    };
    for (const CheckCase &c : cases)
        EXPECT_EQ(validateConfigValue(c.value, c.kind), c.valid) << "'" << c.value << "' kind " << c.kind;
}

// "yes" must give a result that is neither 0 nor 1. A caller that only tests for non-zero would
// take it as true, so the result has to be compared with 1.
TEST(ConfigChecks, BoolTextIsOneZeroOrNeither)
{
    EXPECT_EQ(parseBoolText("true"), 1);
    EXPECT_EQ(parseBoolText("False"), 0);
    EXPECT_NE(parseBoolText("yes"), 0);
    EXPECT_NE(parseBoolText("yes"), 1);
}

struct MeasurandCase {
    const char *list;
    unsigned char expected[MEASURAND_COUNT];
};

// Names must match exactly, so "voltage" and " Power.Offered" with its leading space select
// nothing, yet the valid names beside them still count. Current.Import without a phase selects all
// three phases.
TEST(ConfigChecks, MeasurandListSelectsFlags)
{
    // Order: energy, voltage, current L1, L2, L3, active power, current offered, power offered.
    const MeasurandCase cases[] = {
        {"Voltage,Current.Import", {0, 1, 1, 1, 1, 0, 0, 0}},
        {"voltage", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"Voltage, Power.Offered", {0, 1, 0, 0, 0, 0, 0, 0}},
        {"Energy.Active.Import.Register,Current.Import.L3,Power.Active.Import,Current.Offered,Power.Offered",
         {1, 0, 0, 0, 1, 1, 1, 1}},
        {"", {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const MeasurandCase &c : cases) {
        resetConfigurationState();
        parseMeasurandList(c.list, STOP_TXN_SET);
        for (int i = 0; i < MEASURAND_COUNT; i++) {
            EXPECT_EQ(configValues.stopTxnMeasurands[i], c.expected[i]) << c.list << " flag " << i;
            // The list was read for the other set, so this one must stay at 0.
            EXPECT_EQ(configValues.meterValuesMeasurands[i], 0) << c.list << " flag " << i;
        }
    }
}

TEST(ConfigChecks, LongestMeasurandListIsReadWhole)
{
    resetConfigurationState();
    std::string list;
    // Stops at 30 entries, which take 30 * 8 - 1 = 239 characters; the last name brings that to
    // 253.
    while (list.size() + std::string(",Voltage").size() < 255 - std::string(",Power.Offered").size())
        list += list.empty() ? "Voltage" : ",Voltage";
    list += ",Power.Offered";
    // Two commas in front fill the list up to 255. They are empty entries the parser has to skip,
    // and Power.Offered now ends on the very last character, so losing even one would lose its
    // flag.
    list.insert(0, 255 - list.size(), ',');
    ASSERT_EQ(list.size(), 255u);
    parseMeasurandList(list, METER_VALUES_SET);
    EXPECT_EQ(configValues.meterValuesMeasurands[MEASURAND_VOLTAGE], 1);
    EXPECT_EQ(configValues.meterValuesMeasurands[MEASURAND_POWER_OFFERED], 1);
}
