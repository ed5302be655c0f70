/*
 * Checks the conversion between OCPP time texts and epoch seconds, the commands that set the
 * clock, message ids and the offered power. The fixture resets the records, puts fakes in place of
 * the outside calls and fixes the time zone to UTC before each test, so local time and UTC agree
 * and the expected values do not depend on the machine.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>

#include "frames/ocppTime.h"
#include "records/records.h"
#include "testSupport.h"

namespace {

class OcppTime : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetRecords(1);
        installFakeSeams();
        setenv("TZ", "UTC", 1);
        // Makes the C library take up the changed TZ, which localtime_r, for one, need not reread
        // by itself.
        tzset();
    }
};

}  // namespace

TEST_F(OcppTime, TimestampTextIsTheLocalClockWithWholeSeconds)
{
    char text[TIMESTAMP_TEXT];
    copyCurrentTimestamp(text, sizeof text);
    EXPECT_TRUE(std::regex_match(text, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z"))) << text;

    // Leaves its fields in shared state. splitTimestampToEpoch takes no argument and converts
    // whatever was split last, so the order of the two calls matters.
    splitTimestamp("2021-03-04T05:06:07Z");
    struct tm expected = {};
    // struct tm counts years from 1900 and months from 0, so 2021 is 121 and March is 2.
    expected.tm_year = 121;
    expected.tm_mon = 2;
    expected.tm_mday = 4;
    expected.tm_hour = 5;
    expected.tm_min = 6;
    expected.tm_sec = 7;
    // Lets mktime decide about daylight saving time.
    expected.tm_isdst = -1;
    EXPECT_EQ(splitTimestampToEpoch(), mktime(&expected));
    // Fraction and offset after the seconds are not part of the split fields.
    EXPECT_EQ(timestampToEpoch("2021-03-04T05:06:07.123+02:00"), mktime(&expected));
}

TEST_F(OcppTime, ReceivedTimesWithFractionsAndOffsets)
{
    const time_t base = 1735689598;  // 2024-12-31T23:59:58Z
    // An offset is taken off to reach UTC: 01:59:58+02:00 on 1 January is 23:59:58 the day before,
    // and 18:29:58-05:30 gives the same instant. Fractions are dropped. Refused are impossible
    // dates and hours, a dot without digits, an offset without a colon, text after the Z and a
    // date without a time.
    struct Case {
        const char *text;
        int result;
        time_t epoch;
    } cases[] = {
        {"2024-12-31T23:59:58Z", 0, base},
        {"2024-12-31T23:59:58.123Z", 0, base},
        {"2024-12-31T23:59:58", 0, base},
        {"2025-01-01T01:59:58+02:00", 0, base},
        {"2025-01-01T01:59:58.5+02:00", 0, base},
        {"2024-12-31T18:29:58-05:30", 0, base},
        {"2024-02-29T00:00:00Z", 0, 1709164800},
        {"2023-02-29T00:00:00Z", -1, 0},
        {"2024-13-01T00:00:00Z", -1, 0},
        {"2024-12-31T24:00:00Z", -1, 0},
        {"2024-12-31T23:59:58.Z", -1, 0},
        {"2024-12-31T23:59:58+0200", -1, 0},
        {"2024-12-31T23:59:58Zjunk", -1, 0},
        {"2024-12-31", -1, 0},
        {"", -1, 0},
        {"yesterday", -1, 0},
    };
    for (const Case &c : cases) {
        time_t epoch = 0;
        EXPECT_EQ(parseOcppDateTime(c.text, &epoch), c.result) << c.text;
        // The epoch is compared only after success; for refused texts the table's 0 is just a
        // filler.
        if (c.result == 0) {
            EXPECT_EQ(epoch, c.epoch) << c.text;
        }
    }
}

TEST_F(OcppTime, ClockIsSetOnlyFromAValidTime)
{
    // Success is 1 here and failure 0, unlike parseOcppDateTime, which returns 0 and -1.
    EXPECT_EQ(setSystemTimeFromText("2025-01-01T01:59:58+02:00"), 1);
    ASSERT_EQ(commandsRun.size(), 2u);
    // Synchronisation has to be switched off first, because timedatectl refuses set-time while it
    // is active.
    EXPECT_EQ(commandsRun[0], "timedatectl set-ntp 0");
    EXPECT_EQ(commandsRun[1], "timedatectl set-time 2024-12-31 23:59:58");

    // Emptied so that the last check sees only what the two bad inputs caused.
    commandsRun.clear();
    EXPECT_EQ(setSystemTimeFromText("not a time"), 0);
    EXPECT_EQ(setSystemTimeFromText(nullptr), 0);
    EXPECT_TRUE(commandsRun.empty());
}

TEST_F(OcppTime, MessageIdsAreFreshVersionFourUuids)
{
    char first[64], second[64];
    generateMessageUuid(first);
    generateMessageUuid(second);
    // The fixed 4 is the UUID version, and 8, 9, a or b at the start of the fourth group is the
    // variant.
    std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    EXPECT_TRUE(std::regex_match(first, uuid)) << first;
    EXPECT_TRUE(std::regex_match(second, uuid)) << second;
    EXPECT_STRNE(first, second);
}

TEST_F(OcppTime, PowerOfferedFollowsLimitOrMaximumAndPhases)
{
    // A limit of -1 means none is set, so the maximum applies: 32 times 3 phases times 230 gives
    // 22080. A limit of 16 on one phase gives 3680, and 0 is a real limit that offers no power.
    struct Case {
        int limit, maximum, phases;
        long power;
        const char *text;
    } cases[] = {{-1, 32, 3, 22080, "22080"}, {16, 32, 1, 3680, "3680"}, {0, 32, 3, 0, "0"}};
    for (const Case &c : cases) {
        connectorState.charging_profile_current_limit = c.limit;
        connectorState.maximumCurrent = c.maximum;
        connectorState.numberOfPhases = c.phases;
        // Has to run before the text is compared, because this call also writes the number into
        // meterReadings.
        EXPECT_EQ(powerOfferedText(), c.power);
        EXPECT_STREQ(meterReadings.powerOfferedText, c.text);
    }
}
