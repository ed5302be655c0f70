#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QString>

#include "chargesession.h"
#include "enum.h"
#include "stationfiles.h"

// The connector's state. Written by the agent thread, read by the GUI thread,
// every field under the Station's modelMutex.
class Shadow : public QObject
{
    Q_OBJECT
public:
    Shadow(QMutex &modelMutex, const StationFiles &files, QObject *parent = nullptr);

    int status = value(Enum::Status::Available);
    int extendedStatus = value(Enum::ChargePointExtendedStatus::None);
    int errorCode = value(Enum::ErrorCode::NoError);
    int currentOfferedReason = value(Enum::CurrentOfferedToEvReason::NormalReason);
    int currentOffered = -1;  // A; -1 until known
    int vendorErrorCode = 0;
    int smartActivated = 0;   // 0 = off
    double power = 0;         // W
    double meterEnergy = 0;   // Wh
    QString expiryDate;       // reservation expiry as received
    bool authorized = false;
    bool metricsReceived = false;  // an energy reading has arrived
    ChargeSession session;

    void parseStatusNotification(const QJsonObject &message);
    void parseAuthorizationStatus(const QJsonObject &message);
    void parseMeterValues(const QJsonArray &meterValue);
    void parseChargeSessionStatus(const QJsonObject &message);
    void parseReserveNow(const QJsonObject &message);
    void parseCurrentOfferedEv(const QJsonObject &message);
    void readSmartActivated();

    QString readContactInfo() const;

signals:
    void statusUpdateSignal();
    void metricsUpdateSignal();

private:
    QMutex &modelMutex;
    const StationFiles &files;
};
