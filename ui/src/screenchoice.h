#pragma once

#include "enum.h"

// What the screen choice looks at, read in one go under modelMutex.
struct ScreenInputs
{
    int chargeStationStatus = value(Enum::ChargeStationStatus::Initializing);
    int firmwareUpdateStatus = value(Enum::FirmwareUpdateStatus::Installing);
    int status = value(Enum::Status::Available);
    int errorCode = value(Enum::ErrorCode::NoError);
    int vendorErrorCode = 0;
    int extendedStatus = value(Enum::ChargePointExtendedStatus::None);
    int currentOfferedReason = value(Enum::CurrentOfferedToEvReason::NormalReason);
    int currentOffered = -1;
    int sessionStatus = value(Enum::ChargeSessionStatus::Stopped);
    bool authorized = false;
    bool ecoChargeEnabled = false;
    bool delayChargeEnabled = false;
};

enum class Screen {
    Unchanged,  // none fits: the screen on display stays
    Initializing,
    FactoryReset,
    AvailabilityError,
    CableError,
    OutOfOrder,
    OnboardingCardAdd,
    WaitingForConnection,
    OnboardingConfiguration,
    OnboardingMasterAddition,
    OnboardingCardAdded,
    OnboardingCardDeleted,
    FirmwareUpdate,
    FirmwareUpdateComplete,
    FirmwareUpdateFailed,
    LimitedSupply,
    ConnectCable,
    ConnectCableAuthorized,
    PrepareCharge,
    RFIDRead,
    EcoCharge,
    DelayCharge,
    Charge,
    ChargeSuspended,
    ChargeFinish,
    Reserve,
};

// The one screen that fits the station and connector state.
Screen chooseScreen(const ScreenInputs &in);

// The name a screen logs when it is shown ("" for Unchanged).
const char *screenName(Screen screen);
