#pragma once

#include <QObject>
#include <QString>

#include "enum.h"

// All fields below are guarded by the Station's modelMutex.

// The charge session as the agent reports it.
class ChargeSession : public QObject
{
    Q_OBJECT
public:
    int startTime = 0;   // seconds since the epoch; 0 = not known
    int finishTime = 0;
    int initialEnergy = 0;  // Wh
    int lastEnergy = 0;     // Wh
    // Until the agent reports a session there is none: no duration is counted.
    int status = value(Enum::ChargeSessionStatus::Stopped);
};

class DelayCharge : public QObject
{
    Q_OBJECT
public:
    bool enabled = false;
    int remainingTime = 0;  // minutes
    int delayTime = 0;
};

class EcoCharge : public QObject
{
    Q_OBJECT
public:
    bool enabled = false;
    QString startTime;  // shown as received
    QString stopTime;
};
