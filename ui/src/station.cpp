/*
 * Keeps the station-wide state that incoming messages change and hands it out as copies. The parse
 * methods write under modelMutex and emit after releasing it, since a slot running directly may
 * call screenInputs, which takes the same non-recursive mutex. The connector's own state lives in
 * the Shadow, which shares this mutex and these file paths.
 */
#include "station.h"

#include <QFileInfo>
#include <QMutexLocker>

#include "database.h"
#include "jsonmembers.h"
#include "logging.h"

Station::Station(const StationFiles &stationFiles) : files(stationFiles)
{
    readMobileAppEnabled();
    // Shadow's constructor uses modelMutex and files, which exist by now. As a child object it is
    // deleted by QObject's destructor, after those members are gone, so its own destructor must
    // not use them.
    shadow = new Shadow(modelMutex, files, this);
}

void Station::parseChargeStationStatusNotification(const QJsonObject &message)
{
    const int status = Enum::keyToValue<Enum::ChargeStationStatus>(memberText(message, "status"));
    {
        QMutexLocker lock(&modelMutex);
        chargeStationStatus = status;
    }
    emit stationUpdateSignal();
    // Compares the value from this message, not the shared field, so no second lock is needed.
    if (status == value(Enum::ChargeStationStatus::Initializing))
        emit requestStationStatusSignal();
}

void Station::parseFirmwareUpdateStatus(const QJsonObject &message)
{
    {
        QMutexLocker lock(&modelMutex);
        firmwareUpdateStatus = Enum::keyToValue<Enum::FirmwareUpdateStatus>(memberText(message, "status"));
    }
    emit stationUpdateSignal();
}

void Station::parseDelayChargeNotification(const QJsonObject &message)
{
    {
        QMutexLocker lock(&modelMutex);
        delayCharge.enabled = memberText(message, "status") == QLatin1String("Enabled");
        delayCharge.delayTime = memberInteger(message, "delayTime");
        delayCharge.remainingTime = memberInteger(message, "remainingTime");
    }
    emit stationUpdateSignal();
}

void Station::parseEcoChargeNotification(const QJsonObject &message)
{
    {
        QMutexLocker lock(&modelMutex);
        ecoCharge.enabled = memberText(message, "status") == QLatin1String("Enabled");
        ecoCharge.startTime = memberText(message, "startTime");
        ecoCharge.stopTime = memberText(message, "stopTime");
    }
    emit stationUpdateSignal();
}

void Station::readMobileAppEnabled()
{
    // Stays true without a row. Only the word false, in any letter case, turns it off; 0 does not.
    bool enabled = true;
    const QueryResult result = queryDatabase(files.factoryDb, "SELECT mobileAppEnabled FROM deviceDetails WHERE id = 1",
                                             [&](sqlite3_stmt *row) {
                                                 enabled = columnText(row, 0).compare("false", Qt::CaseInsensitive) != 0;
                                             });
    if (!result.opened) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Can't open mfgstore database to check factory settings: %s\n",
                    qUtf8Printable(result.error));
        return;
    }
    QMutexLocker lock(&modelMutex);
    // A row may have set enabled before the read failed, so a failed read counts as true.
    mobileAppEnabled = result.succeeded ? enabled : true;
}

bool Station::isWifiPresent() const
{
    return QFileInfo::exists(files.wlanInterface);
}

bool Station::companionAppAvailable() const
{
    bool allowed;
    {
        QMutexLocker lock(&modelMutex);
        allowed = mobileAppEnabled;
    }
    // The file check runs after unlocking, and on every call while allowed, so an interface that
    // appears later is noticed.
    return allowed && isWifiPresent();
}

int Station::readChargeStationStatus() const
{
    QMutexLocker lock(&modelMutex);
    return chargeStationStatus;
}

ScreenInputs Station::screenInputs() const
{
    // One lock spans both objects, so no message can land between two copies. Calling
    // readChargeStationStatus in here would lock twice and hang.
    QMutexLocker lock(&modelMutex);
    ScreenInputs in;
    in.chargeStationStatus = chargeStationStatus;
    in.firmwareUpdateStatus = firmwareUpdateStatus;
    in.status = shadow->status;
    in.errorCode = shadow->errorCode;
    in.vendorErrorCode = shadow->vendorErrorCode;
    in.extendedStatus = shadow->extendedStatus;
    in.currentOfferedReason = shadow->currentOfferedReason;
    in.currentOffered = shadow->currentOffered;
    in.sessionStatus = shadow->session.status;
    in.authorized = shadow->authorized;
    in.ecoChargeEnabled = ecoCharge.enabled;
    in.delayChargeEnabled = delayCharge.enabled;
    return in;
}
