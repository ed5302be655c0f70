/*
 * Turns JSON messages about the connector into plain fields for another thread to read. The parse
 * methods store values under modelMutex and, where they announce a change, emit only after the
 * lock's scope has ended: the mutex is not recursive, so a directly connected slot that locks it
 * would hang. Two further methods query SQLite files instead of taking a message.
 */
#include "shadow.h"

#include <QMutexLocker>
#include <cstdlib>

#include "database.h"
#include "jsonmembers.h"
#include "logging.h"

// The mutex and files are kept as references, so both must outlive this object.
Shadow::Shadow(QMutex &modelMutex, const StationFiles &files, QObject *parent)
    : QObject(parent), modelMutex(modelMutex), files(files)
{
    readSmartActivated();
}

void Shadow::parseStatusNotification(const QJsonObject &message)
{
    {
        QMutexLocker lock(&modelMutex);
        status = Enum::keyToValue<Enum::Status>(memberText(message, "status"));
        errorCode = Enum::keyToValue<Enum::ErrorCode>(memberText(message, "errorCode"));
        // The member is optional: without it an earlier extended status is cleared to None.
        extendedStatus = message.contains("extendedStatus")
                             ? Enum::keyToValue<Enum::ChargePointExtendedStatus>(memberText(message, "extendedStatus"))
                             : value(Enum::ChargePointExtendedStatus::None);
        vendorErrorCode = memberInteger(message, "vendorErrorCode");
    }
    emit statusUpdateSignal();
}

void Shadow::parseAuthorizationStatus(const QJsonObject &message)
{
    {
        QMutexLocker lock(&modelMutex);
        authorized = memberText(message, "status") == QLatin1String("Start");
    }
    emit statusUpdateSignal();
}

// Gathers readings in locals, so the lock is held just for the final store. If a measurand or
// phase repeats, the last sample wins.
void Shadow::parseMeterValues(const QJsonArray &meterValue)
{
    qint64 energy = 0;
    qint64 phasePower[3] = {0, 0, 0};
    bool energySeen = false;
    bool powerSeen = false;
    for (const QJsonValue &reading : meterValue) {
        for (const QJsonValue &sampleValue : reading.toObject().value("sampledValue").toArray()) {
            const QJsonObject sample = sampleValue.toObject();
            const QString measurand = memberText(sample, "measurand");
            qint64 number = 0;
            // A value that parseBase10 rejects counts as 0 but still marks the measurand as seen,
            // so it replaces the stored reading.
            if (!parseBase10(memberText(sample, "value"), &number))
                number = 0;
            if (measurand == QLatin1String("Energy.Active.Import.Register")) {
                energy = number;
                energySeen = true;
            } else if (measurand == QLatin1String("Power.Active.Import")) {
                const QString phase = memberText(sample, "phase");
                // A sample with no phase or another phase name gets -1 and is left out of the sum.
                const int index = phase == QLatin1String("L1") ? 0 : phase == QLatin1String("L2") ? 1
                                                                : phase == QLatin1String("L3") ? 2 : -1;
                if (index >= 0) {
                    phasePower[index] = number;
                    powerSeen = true;
                }
            }
        }
    }
    {
        // A message carries only some measurands: keep what it does not carry.
        QMutexLocker lock(&modelMutex);
        if (energySeen) {
            meterEnergy = static_cast<double>(energy);
            metricsReceived = true;
        }
        // A phase missing from the message adds 0: L1 = 1200 and L2 = 800 without L3 give 2000 W,
        // whatever L3 was before.
        if (powerSeen)
            // Summed as double: three readings near the 64-bit limit would overflow.
            power = static_cast<double>(phasePower[0]) + static_cast<double>(phasePower[1]) +
                    static_cast<double>(phasePower[2]);
    }
    emit metricsUpdateSignal();
}

void Shadow::parseChargeSessionStatus(const QJsonObject &message)
{
    const int sessionStatus = Enum::keyToValue<Enum::ChargeSessionStatus>(memberText(message, "status"));
    logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "Status: %d\n", sessionStatus);
    {
        QMutexLocker lock(&modelMutex);
        // The five fields change under one lock, so a reader holding it never pairs a new status
        // with old times.
        session.status = sessionStatus;
        session.startTime = truncatedInteger(message, "startTime");
        session.finishTime = truncatedInteger(message, "finishTime");
        session.initialEnergy = truncatedInteger(message, "initialEnergy");
        session.lastEnergy = truncatedInteger(message, "lastEnergy");
    }
    emit statusUpdateSignal();
}

void Shadow::parseReserveNow(const QJsonObject &message)
{
    QMutexLocker lock(&modelMutex);
    expiryDate = memberText(message, "expiryDate");
}

void Shadow::parseCurrentOfferedEv(const QJsonObject &message)
{
    const QJsonObject offer = message.value("data").toObject().value("value").toObject();
    const int reason = memberInteger(offer, "reason");
    // A reason counts only as a whole JSON number from 0 to TrialChargeCurrent. The last
    // comparison drops fractions: 2.5 equals no int, so the stored reason becomes -1.
    const bool knownReason = offer.value("reason").isDouble() && reason >= 0 &&
                             reason <= value(Enum::CurrentOfferedToEvReason::TrialChargeCurrent) &&
                             offer.value("reason").toDouble() == reason;
    {
        QMutexLocker lock(&modelMutex);
        currentOffered = memberInteger(offer, "current");
        currentOfferedReason = knownReason ? reason : -1;
    }
    emit statusUpdateSignal();
}

void Shadow::readSmartActivated()
{
    bool haveRow = false;
    int activated = 0;
    // The query runs before locking, so a slow file does not hold up readers of the model.
    const QueryResult result =
        queryDatabase(files.agentDb, "SELECT smartActivated FROM chargeStation WHERE id = 1", [&](sqlite3_stmt *row) {
            // Leading digits as a decimal number; NULL or no digits counts as off.
            activated = static_cast<int>(std::strtol(columnText(row, 0).toUtf8().constData(), nullptr, 10));
            haveRow = true;
        });
    if (!result.opened)
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Can't open database: %s\n", qUtf8Printable(result.error));
    // Without a row the earlier value stays; the signal is emitted either way.
    if (haveRow) {
        QMutexLocker lock(&modelMutex);
        smartActivated = activated;
    }
    emit statusUpdateSignal();
}

// Returns the last row's text, or an empty string if the database cannot be opened or holds no
// row. It needs no lock because it touches no field that messages change.
QString Shadow::readContactInfo() const
{
    QString contact;
    const QueryResult result = queryDatabase(files.webconfigDb, "SELECT contactInfo FROM generalSettings",
                                             [&](sqlite3_stmt *row) {
                                                 contact = sqlite3_column_count(row) == 1 ? columnText(row, 0) : QString();
                                             });
    if (!result.opened)
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Can't open database: %s\n", qUtf8Printable(result.error));
    return contact;
}
