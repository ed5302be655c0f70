#pragma once

#include <QMetaEnum>
#include <QObject>
#include <QString>

// Bus texts turned into numbers; a key's number is its position.
class Enum : public QObject
{
    Q_OBJECT
public:
    enum class Status { Available, Preparing, Charging, SuspendedEVSE, SuspendedEV, Finishing, Reserved, Unavailable, Faulted };
    Q_ENUM(Status)
    enum class ChargePointExtendedStatus { None, AutoStart };
    Q_ENUM(ChargePointExtendedStatus)
    enum class ErrorCode {
        ConnectorLockFailure, EVCommunicationError, GroundFailure, HighTemperature, InternalError,
        LocalListConflict, NoError, OtherError, OverCurrentFailure, PowerMeterFailure, PowerSwitchFailure,
        ReaderFailure, ResetFailure, UnderVoltage, OverVoltage, WeakSignal
    };
    Q_ENUM(ErrorCode)
    enum class ChargeSessionStatus { Started, Stopped, Paused, Suspended };
    Q_ENUM(ChargeSessionStatus)
    enum class ChargeStationStatus {
        Normal, Initializing, Onboarding, WaitingForConfiguration, InstallingFirmware,
        WaitingForMasterAddition, AddedUserCard, RemovedUserCard, WaitingForConnection, FactoryReset
    };
    Q_ENUM(ChargeStationStatus)
    enum class FirmwareUpdateStatus { Installing, Installed, InstallationFailed };
    Q_ENUM(FirmwareUpdateStatus)
    enum class CurrentOfferedToEvReason {
        NormalReason, UserMaxCurrent, RegbridgeCurrent, UnbalancedLoad, Temperature, PowerOptimizer,
        LoadShedding, OcppSmartCharging, AppAvailableCurrent, DlmAvailableCurrent, ChargingCableCapacity,
        TrialChargeCurrent
    };
    Q_ENUM(CurrentOfferedToEvReason)

    // The exact key gives its number; anything else, the empty text included, -1.
    template <typename E>
    static int keyToValue(const QString &key)
    {
        // QMetaEnum also accepts qualified names ("Enum::Charging"); the bus never sends those.
        if (key.isEmpty() || key.contains(QLatin1Char(':')))
            return -1;
        bool ok = false;
        const int value = QMetaEnum::fromType<E>().keyToValue(key.toUtf8().constData(), &ok);
        return ok ? value : -1;
    }
};

// Field values are plain ints (they may hold -1); these name the numbers compared against.
template <typename E>
constexpr int value(E e)
{
    return static_cast<int>(e);
}
