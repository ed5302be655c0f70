#pragma once

#include <QJsonObject>
#include <QMutex>
#include <QObject>

#include "chargesession.h"
#include "enum.h"
#include "screenchoice.h"
#include "shadow.h"
#include "stationfiles.h"

// Station-wide state. Written by the agent thread, read by the GUI thread;
// modelMutex guards every field here, in the Shadow and in their sessions.
class Station : public QObject
{
    Q_OBJECT
public:
    explicit Station(const StationFiles &files = StationFiles());

    const StationFiles files;
    mutable QMutex modelMutex;
    DelayCharge delayCharge;
    EcoCharge ecoCharge;
    bool mobileAppEnabled = true;
    Shadow *shadow;
    int chargeStationStatus = value(Enum::ChargeStationStatus::Initializing);
    int firmwareUpdateStatus = value(Enum::FirmwareUpdateStatus::Installing);

    void parseChargeStationStatusNotification(const QJsonObject &message);
    void parseFirmwareUpdateStatus(const QJsonObject &message);
    void parseDelayChargeNotification(const QJsonObject &message);
    void parseEcoChargeNotification(const QJsonObject &message);

    bool isWifiPresent() const;
    // Companion-app screens are offered only when allowed and wlan0 exists.
    bool companionAppAvailable() const;
    int readChargeStationStatus() const;
    // One consistent reading of what the screen choice depends on.
    ScreenInputs screenInputs() const;

signals:
    void stationUpdateSignal();
    void requestStationStatusSignal();

private:
    void readMobileAppEnabled();
};
