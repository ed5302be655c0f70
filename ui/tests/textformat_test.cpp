/*
 * Pins the exact texts and numbers the formatting functions return, mostly at their edges: zero,
 * negative, rounded and over-long input. Start times are in seconds, while the current time is in
 * milliseconds for chargeDurationMinutes and in seconds for finishMinutes. The reservation tests
 * depend on the local time zone, so their fixture sets TZ before each test and removes it
 * afterwards.
 */
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

#include "enum.h"
#include "textformat.h"

namespace {

const QString h = "h", min = "min";
const int started = value(Enum::ChargeSessionStatus::Started);
const int stopped = value(Enum::ChargeSessionStatus::Stopped);

} // namespace

TEST(TextFormat, Minutes)
{
    // 125 is 2 * 60 + 5. The minutes stay even when zero, and a negative count keeps its sign.
    const std::pair<int, const char *> cases[] = {
        {125, "2h 5min"}, {60, "1h 0min"}, {59, "59min"}, {45, "45min"}, {0, "0min"}, {-5, "-5min"}};
    for (const auto &c : cases)
        EXPECT_EQ(minutesText(c.first, h, min), c.second) << c.first;
}

TEST(TextFormat, ReservationMinutes)
{
    // Unlike in minutesText, a zero part is left out: 120 gives the hours with their trailing
    // space, and 0 gives an empty text.
    const std::pair<int, const char *> cases[] = {{120, "2h "}, {61, "1h 1min"}, {0, ""}, {-3, "-3min"}, {5, "5min"}};
    for (const auto &c : cases)
        EXPECT_EQ(reservationMinutesText(c.first, h, min), c.second) << c.first;
}

TEST(TextFormat, PowerAndEnergy)
{
    EXPECT_EQ(powerText(7360), "7.4 kW");
    EXPECT_EQ(powerText(0), "0.0 kW");
    EXPECT_EQ(energyText(845), "0.8 kWh");
    EXPECT_EQ(energyText(12345), "12.3 kWh");
    // A meter reading below the session's initial energy never shows negative kWh.
    EXPECT_EQ(energyText(-5000), "0.0 kWh");
}

TEST(TextFormat, LongResultIsCutAt255Bytes)
{
    // The full text would be 400 + 6 = 406 bytes.
    const std::string longText(400, 'x');
    EXPECT_EQ(formatText("%s - %s", longText.c_str(), "end").size(), 255);
}

TEST(TextFormat, SessionDuration)
{
    const qint64 start = 1700000000;
    const qint64 nowMs = (start + 59 * 60) * 1000;
    EXPECT_EQ(chargeDurationMinutes(started, start, nowMs), 59);
    EXPECT_EQ(chargeDurationMinutes(started, start, nowMs + 60 * 1000), 60);
    EXPECT_EQ(chargeDurationMinutes(stopped, start, nowMs), 0);
    // No start time known: nothing to count (no wrapped 32-bit garbage).
    EXPECT_EQ(chargeDurationMinutes(started, 0, nowMs), 0);
    // More than 24.8 days still counts right in 64 bits.
    EXPECT_EQ(chargeDurationMinutes(started, start, (start + 30LL * 24 * 3600) * 1000), 30LL * 24 * 60);
}

TEST(TextFormat, FinishDuration)
{
    const qint64 start = 1700000000;
    // 3599 s is 59.98 min and is cut to 59. A stopped session ends at its stop time; the later
    // current time would give 1666.
    EXPECT_EQ(finishMinutes(stopped, start, start + 3599, start + 99999), 59);
    EXPECT_EQ(finishMinutes(started, start, 0, start + 7200), 120);
    EXPECT_EQ(finishMinutes(started, 0, 0, start), 0);
}

class Reservation : public ::testing::Test
{
protected:
    void SetUp() override { setZone("UTC0"); }
    void TearDown() override { setZone(nullptr); }
    static void setZone(const char *zone)
    {
        if (zone)
            setenv("TZ", zone, 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // 2026-03-01T12:00:00 in the zone set
    static qint64 noon()
    {
        std::tm t{};
        // tm_year counts from 1900 and tm_mon from 0, so 126 and 2 mean March 2026; -1 leaves
        // daylight saving to mktime.
        t.tm_year = 126; t.tm_mon = 2; t.tm_mday = 1; t.tm_hour = 12; t.tm_isdst = -1;
        return std::mktime(&t);
    }
};

TEST_F(Reservation, SecondsLeftAndRoundedMinutes)
{
    const qint64 now = noon();
    EXPECT_EQ(reservationSecondsLeft("2026-03-01T12:01:30.000Z", now), 90);
    EXPECT_EQ(reservationMinutesLeft(90), 2);
    EXPECT_EQ(reservationMinutesLeft(30), 1);
    EXPECT_EQ(reservationMinutesLeft(0), 0);
    // After the expiry the countdown stays at 0.
    EXPECT_EQ(reservationSecondsLeft("2026-03-01T11:58:00Z", now), -120);
    EXPECT_EQ(reservationMinutesLeft(-120), 0);
    EXPECT_EQ(reservationSecondsLeft("not a date", now), 0);
}

TEST_F(Reservation, ZoneOfTheExpiryIsIgnored)
{
    // POSIX reverses the sign: CET-1 is one hour ahead of UTC, so noon() is 11:00 UTC and
    // honouring the +00:00 would give 3600.
    setZone("CET-1");
    // Taken as local time: a UTC expiry one hour ahead counts down to now.
    EXPECT_EQ(reservationSecondsLeft("2026-03-01T12:00:00+00:00", noon()), 0);
}
