#pragma once

#include <QMutex>
#include <QObject>
#include <atomic>

#include "busframe.h"

class Station;

// The display's link to the station agent: DEALER "UI" on the message router.
// run() owns the socket in the agent thread; nothing else touches it.
class AgentListener : public QObject
{
    Q_OBJECT
public:
    explicit AgentListener(Station &station);
    ~AgentListener() override;

    // Decodes one frame and hands it to the station model (agent thread).
    void handleFrame(const BusFrame &frame);

signals:
    void RFIDErrorSignal();
    void RFIDCheckSignal();
    void setLanguageSignal();
    void setThemeSignal();

public slots:
    void run();
    void requestStationStatus();

private:
    void requestStationStatusThread();
    void sendStatusRequest();

    Station &station;
    BusFrame frame;
    QMutex pollerMutex;
    bool pollerRunning = false;  // guarded by pollerMutex
    // The poller asks, the agent thread sends between two receives.
    std::atomic<bool> statusRequestPending{false};
    void *socket;
};
