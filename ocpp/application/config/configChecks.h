#pragma once

#include <string>

// Value kinds of validateConfigValue; the numbers are part of the interface.
enum ConfigValueKind {
    CHECK_NONE = -1,
    CHECK_BOOL = 0,
    CHECK_INT = 1,
    CHECK_LIST = 2,
    CHECK_LANGUAGE = 3,
    CHECK_LEVEL = 4,
    CHECK_TIME = 5
};

enum MeasurandSet {
    METER_VALUES_SET = 0, // MeterValuesSampledData
    STOP_TXN_SET = 1      // StopTxnSampledData
};

bool validateConfigValue(const std::string &value, int kind);
// 1 for TRUE, 0 for FALSE in any letter case, -1 for any other text.
int parseBoolText(const std::string &text);
// Decimal digits only, within 0 .. 2147483647; returns false otherwise.
bool parseConfigInteger(const std::string &text, int &value);
int isSupportedMeasurand(const std::string &name);
void parseMeasurandList(const std::string &list, int set);
void selectMeasurand(const std::string &name, int set);
// Clears every flag of one set before a new list is applied.
void clearMeasurandSet(int set);

