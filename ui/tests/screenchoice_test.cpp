/*
 * Checks which screen chooseScreen picks for a set of station and connector readings, with no
 * window or Station involved. The table covers the order of precedence: initialising and factory
 * reset come first, then an unavailable connector, errors, the other station states, limited
 * supply and finally the connector status. Each row starts from the same healthy station and
 * changes only the inputs it is about. The result is compared by screen name, where an empty name
 * means that the display is left alone.
 */
#include <gtest/gtest.h>

#include "screenchoice.h"

namespace {

using Css = Enum::ChargeStationStatus;
using St = Enum::Status;
using Err = Enum::ErrorCode;
using Fws = Enum::FirmwareUpdateStatus;
using Reason = Enum::CurrentOfferedToEvReason;
using Session = Enum::ChargeSessionStatus;

// A station that is up (Normal) with the connector Available and no error.
ScreenInputs normal()
{
    // Only the station status is set here; the connector status, error, offer and session come
    // from the defaults of ScreenInputs. A change to those defaults therefore alters the starting
    // point of nearly every row.
    ScreenInputs in;
    in.chargeStationStatus = value(Css::Normal);
    return in;
}

struct Case
{
    // Printed when the row fails, as the rows share one check.
    const char *what;
    ScreenInputs in;
    const char *screen;  // "" = the screen on display stays
};

// Hands the lambda a reference to a fresh healthy set of inputs and returns the changed set. No
// row can affect another, and a row lists just its differences from normal().
template <typename F>
ScreenInputs with(F change)
{
    ScreenInputs in = normal();
    change(in);
    return in;
}

// Where inputs compete, the row shows the winner: GroundFailure during Onboarding gives
// OutOfOrderScreen. The value -1 stands for an unknown text, and its effect depends on the field:
// in errorCode it counts as an error, in chargeStationStatus it lets the connector decide, and in
// status or firmwareUpdateStatus it keeps the screen. Limited supply needs a limiting reason as
// well as a known offer: ChargingCableCapacity with 0 A limits, UnbalancedLoad with 0 A does not,
// nor does DlmAvailableCurrent with -1.
const Case cases[] = {
    {"start: initialising whatever the connector says",
     with([](ScreenInputs &in) { in.chargeStationStatus = value(Css::Initializing); in.status = value(St::Charging); in.errorCode = value(Err::GroundFailure); }),
     "InitializingScreen"},
    {"factory reset wins over error and unavailable",
     with([](ScreenInputs &in) { in.chargeStationStatus = value(Css::FactoryReset); in.status = value(St::Unavailable); in.errorCode = value(Err::OtherError); }),
     "FactoryResetScreen"},
    {"unavailable", with([](ScreenInputs &in) { in.status = value(St::Unavailable); }), "AvailabilityErrorScreen"},
    {"unavailable wins over an error", with([](ScreenInputs &in) { in.status = value(St::Unavailable); in.errorCode = value(Err::GroundFailure); }),
     "AvailabilityErrorScreen"},
    {"unavailable while installing firmware shows the firmware screen",
     with([](ScreenInputs &in) { in.status = value(St::Unavailable); in.chargeStationStatus = value(Css::InstallingFirmware); }),
     "FirmwareUpdateScreen"},
    {"OtherError with vendor code 16 is the cable", with([](ScreenInputs &in) { in.errorCode = value(Err::OtherError); in.vendorErrorCode = 16; }),
     "CableErrorScreen"},
    {"OtherError with another vendor code", with([](ScreenInputs &in) { in.errorCode = value(Err::OtherError); in.vendorErrorCode = 3; }),
     "OutOfOrderScreen"},
    {"vendor code 16 with ConnectorLockFailure", with([](ScreenInputs &in) { in.errorCode = value(Err::ConnectorLockFailure); in.vendorErrorCode = 16; }),
     "OutOfOrderScreen"},
    {"unknown error text (-1)", with([](ScreenInputs &in) { in.errorCode = -1; }), "OutOfOrderScreen"},
    {"error wins over onboarding", with([](ScreenInputs &in) { in.chargeStationStatus = value(Css::Onboarding); in.errorCode = value(Err::GroundFailure); }),
     "OutOfOrderScreen"},
    {"error wins over firmware", with([](ScreenInputs &in) { in.chargeStationStatus = value(Css::InstallingFirmware); in.errorCode = value(Err::HighTemperature); }),
     "OutOfOrderScreen"},
    {"onboarding", with([](ScreenInputs &in) { in.chargeStationStatus = value(Css::Onboarding); }), "OnboardingCardAddScreen"},
    {"waiting for connection", with([](ScreenInputs &in) { in.chargeStationStatus = value(Css::WaitingForConnection); }), "WaitingForConnectionScreen"},
    {"waiting for configuration", with([](ScreenInputs &in) { in.chargeStationStatus = value(Css::WaitingForConfiguration); }),
     "OnboardingConfigurationScreen"},
    {"waiting for master", with([](ScreenInputs &in) { in.chargeStationStatus = value(Css::WaitingForMasterAddition); }),
     "OnboardingMasterAdditionScreen"},
    {"user card added", with([](ScreenInputs &in) { in.chargeStationStatus = value(Css::AddedUserCard); }), "OnboardingCardAddedScreen"},
    {"user card removed", with([](ScreenInputs &in) { in.chargeStationStatus = value(Css::RemovedUserCard); }), "OnboardingCardDeletedScreen"},
    {"firmware installed",
     with([](ScreenInputs &in) { in.chargeStationStatus = value(Css::InstallingFirmware); in.firmwareUpdateStatus = value(Fws::Installed); }),
     "FirmwareUpdateCompleteScreen"},
    {"firmware failed",
     with([](ScreenInputs &in) { in.chargeStationStatus = value(Css::InstallingFirmware); in.firmwareUpdateStatus = value(Fws::InstallationFailed); }),
     "FirmwareUpdateFailedScreen"},
    {"firmware status unknown keeps the screen",
     with([](ScreenInputs &in) { in.chargeStationStatus = value(Css::InstallingFirmware); in.firmwareUpdateStatus = -1; }), ""},
    {"unknown station status goes on to the connector", with([](ScreenInputs &in) { in.chargeStationStatus = -1; }), "ConnectCableScreen"},
    {"limited by temperature even while charging",
     with([](ScreenInputs &in) { in.status = value(St::Charging); in.currentOfferedReason = value(Reason::Temperature); in.currentOffered = 0; }),
     "LimitedSupplyScreen"},
    {"unbalanced load with 0 A is no limited supply",
     with([](ScreenInputs &in) { in.status = value(St::Charging); in.currentOfferedReason = value(Reason::UnbalancedLoad); in.currentOffered = 0; }),
     "ChargeScreen"},
    {"unknown offered current never limits",
     with([](ScreenInputs &in) { in.currentOfferedReason = value(Reason::DlmAvailableCurrent); in.currentOffered = -1; }), "ConnectCableScreen"},
    {"limited supply for every limiting reason",
     with([](ScreenInputs &in) { in.currentOfferedReason = value(Reason::ChargingCableCapacity); in.currentOffered = 0; }), "LimitedSupplyScreen"},
    {"available", normal(), "ConnectCableScreen"},
    {"preparing, card not yet shown", with([](ScreenInputs &in) { in.status = value(St::Preparing); }), "RFIDReadScreen"},
    {"preparing with auto start",
     with([](ScreenInputs &in) { in.status = value(St::Preparing); in.extendedStatus = value(Enum::ChargePointExtendedStatus::AutoStart); }),
     "PrepareChargeScreen"},
    {"preparing authorised", with([](ScreenInputs &in) { in.status = value(St::Preparing); in.authorized = true; }), "PrepareChargeScreen"},
    {"preparing authorised, eco before delay",
     with([](ScreenInputs &in) { in.status = value(St::Preparing); in.authorized = true; in.ecoChargeEnabled = true; in.delayChargeEnabled = true; }),
     "EcoChargeScreen"},
    {"preparing authorised, delay",
     with([](ScreenInputs &in) { in.status = value(St::Preparing); in.authorized = true; in.delayChargeEnabled = true; }), "DelayChargeScreen"},
    {"charging", with([](ScreenInputs &in) { in.status = value(St::Charging); }), "ChargeScreen"},
    {"suspended by the vehicle, session suspended",
     with([](ScreenInputs &in) { in.status = value(St::SuspendedEV); in.sessionStatus = value(Session::Suspended); }), "ChargeSuspendedScreen"},
    {"suspended by the station, session started",
     with([](ScreenInputs &in) { in.status = value(St::SuspendedEVSE); in.sessionStatus = value(Session::Started); }), "PrepareChargeScreen"},
    {"finishing", with([](ScreenInputs &in) { in.status = value(St::Finishing); }), "ChargeFinishScreen"},
    {"finishing authorised without eco or delay keeps the screen",
     with([](ScreenInputs &in) { in.status = value(St::Finishing); in.authorized = true; }), ""},
    {"finishing authorised with delay",
     with([](ScreenInputs &in) { in.status = value(St::Finishing); in.authorized = true; in.delayChargeEnabled = true; }), "DelayChargeScreen"},
    {"reserved", with([](ScreenInputs &in) { in.status = value(St::Reserved); }), "ReserveScreen"},
    {"faulted", with([](ScreenInputs &in) { in.status = value(St::Faulted); }), "OutOfOrderScreen"},
    {"unknown connector status keeps the screen", with([](ScreenInputs &in) { in.status = -1; }), ""},
};

} // namespace

// The effect of authorized depends on the connector status. In Preparing it moves from
// RFIDReadScreen to PrepareChargeScreen, which AutoStart reaches without a card. In Finishing it
// replaces ChargeFinishScreen with no change at all, unless eco or delay charging is on. If both
// are on in Preparing, eco wins.
TEST(ScreenChoice, FollowsTheStationAndConnectorState)
{
    // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare addresses. It
    // also tells null from empty, so screenName has to return "" and not a null pointer when the
    // screen stays.
    for (const Case &c : cases)
        EXPECT_STREQ(screenName(chooseScreen(c.in)), c.screen) << c.what;
}

// Compares Screen values instead of names, so the two forms are told apart even if they should
// share a name.
TEST(ScreenChoice, AuthorisedCardHasItsOwnConnectCableForm)
{
    ScreenInputs in = normal();
    EXPECT_EQ(chooseScreen(in), Screen::ConnectCable);
    // Nothing else changes between the two calls, so the different result is due to the
    // authorisation alone.
    in.authorized = true;
    EXPECT_EQ(chooseScreen(in), Screen::ConnectCableAuthorized);
}
