#include "screenchoice.h"

namespace {

using Css = Enum::ChargeStationStatus;
using St = Enum::Status;
using Err = Enum::ErrorCode;
using Reason = Enum::CurrentOfferedToEvReason;

constexpr int cableFaultVendorCode = 16;

bool limitsSupply(int reason)
{
    for (Reason limiting : {Reason::RegbridgeCurrent, Reason::Temperature, Reason::PowerOptimizer,
                            Reason::OcppSmartCharging, Reason::DlmAvailableCurrent, Reason::ChargingCableCapacity}) {
        if (reason == value(limiting))
            return true;
    }
    return false;
}

Screen firmwareScreen(int firmwareUpdateStatus)
{
    switch (static_cast<Enum::FirmwareUpdateStatus>(firmwareUpdateStatus)) {
    case Enum::FirmwareUpdateStatus::Installing: return Screen::FirmwareUpdate;
    case Enum::FirmwareUpdateStatus::Installed: return Screen::FirmwareUpdateComplete;
    case Enum::FirmwareUpdateStatus::InstallationFailed: return Screen::FirmwareUpdateFailed;
    }
    return Screen::Unchanged;
}

// Eco before delay; Unchanged when neither is on, so the caller picks its own fallback.
Screen scheduledChargeScreen(const ScreenInputs &in)
{
    if (in.ecoChargeEnabled)
        return Screen::EcoCharge;
    if (in.delayChargeEnabled)
        return Screen::DelayCharge;
    return Screen::Unchanged;
}

Screen connectorScreen(const ScreenInputs &in)
{
    switch (static_cast<St>(in.status)) {
    case St::Available:
        return in.authorized ? Screen::ConnectCableAuthorized : Screen::ConnectCable;
    case St::Preparing:
        if (in.authorized) {
            const Screen scheduled = scheduledChargeScreen(in);
            return scheduled != Screen::Unchanged ? scheduled : Screen::PrepareCharge;
        }
        return in.extendedStatus == value(Enum::ChargePointExtendedStatus::AutoStart) ? Screen::PrepareCharge
                                                                                     : Screen::RFIDRead;
    case St::Charging:
        return Screen::Charge;
    case St::SuspendedEVSE:
    case St::SuspendedEV:
        return in.sessionStatus == value(Enum::ChargeSessionStatus::Suspended) ? Screen::ChargeSuspended
                                                                              : Screen::PrepareCharge;
    case St::Finishing:
        return in.authorized ? scheduledChargeScreen(in) : Screen::ChargeFinish;
    case St::Reserved:
        return Screen::Reserve;
    case St::Faulted:
        return Screen::OutOfOrder;
    case St::Unavailable:
        break;
    }
    return Screen::Unchanged;
}

} // namespace

Screen chooseScreen(const ScreenInputs &in)
{
    const int css = in.chargeStationStatus;
    if (css == value(Css::Initializing))
        return Screen::Initializing;
    if (css == value(Css::FactoryReset))
        return Screen::FactoryReset;
    if (in.status == value(St::Unavailable) && css != value(Css::InstallingFirmware))
        return Screen::AvailabilityError;
    if (in.errorCode == value(Err::OtherError))
        return in.vendorErrorCode == cableFaultVendorCode ? Screen::CableError : Screen::OutOfOrder;
    if (in.errorCode != value(Err::NoError))
        return Screen::OutOfOrder;

    switch (static_cast<Css>(css)) {
    case Css::Onboarding: return Screen::OnboardingCardAdd;
    case Css::WaitingForConnection: return Screen::WaitingForConnection;
    case Css::WaitingForConfiguration: return Screen::OnboardingConfiguration;
    case Css::WaitingForMasterAddition: return Screen::OnboardingMasterAddition;
    case Css::AddedUserCard: return Screen::OnboardingCardAdded;
    case Css::RemovedUserCard: return Screen::OnboardingCardDeleted;
    case Css::InstallingFirmware: return firmwareScreen(in.firmwareUpdateStatus);
    default: break;
    }

    if (limitsSupply(in.currentOfferedReason) && in.currentOffered == 0)
        return Screen::LimitedSupply;
    return connectorScreen(in);
}

const char *screenName(Screen screen)
{
    switch (screen) {
    case Screen::Unchanged: return "";
    case Screen::Initializing: return "InitializingScreen";
    case Screen::FactoryReset: return "FactoryResetScreen";
    case Screen::AvailabilityError: return "AvailabilityErrorScreen";
    case Screen::CableError: return "CableErrorScreen";
    case Screen::OutOfOrder: return "OutOfOrderScreen";
    case Screen::OnboardingCardAdd: return "OnboardingCardAddScreen";
    case Screen::WaitingForConnection: return "WaitingForConnectionScreen";
    case Screen::OnboardingConfiguration: return "OnboardingConfigurationScreen";
    case Screen::OnboardingMasterAddition: return "OnboardingMasterAdditionScreen";
    case Screen::OnboardingCardAdded: return "OnboardingCardAddedScreen";
    case Screen::OnboardingCardDeleted: return "OnboardingCardDeletedScreen";
    case Screen::FirmwareUpdate: return "FirmwareUpdateScreen";
    case Screen::FirmwareUpdateComplete: return "FirmwareUpdateCompleteScreen";
    case Screen::FirmwareUpdateFailed: return "FirmwareUpdateFailedScreen";
    case Screen::LimitedSupply: return "LimitedSupplyScreen";
    case Screen::ConnectCable:
    case Screen::ConnectCableAuthorized: return "ConnectCableScreen";
    case Screen::PrepareCharge: return "PrepareChargeScreen";
    case Screen::RFIDRead: return "RFIDReadScreen";
    case Screen::EcoCharge: return "EcoChargeScreen";
    case Screen::DelayCharge: return "DelayChargeScreen";
    case Screen::Charge: return "ChargeScreen";
    case Screen::ChargeSuspended: return "ChargeSuspendedScreen";
    case Screen::ChargeFinish: return "ChargeFinishScreen";
    case Screen::Reserve: return "ReserveScreen";
    }
    return "";
}
