#pragma once

#include <QObject>
#include <QString>

#include "busframe.h"

// Subscriber on the web-configuration feed; run() owns its socket in the configuration thread.
class ConfigListener : public QObject
{
    Q_OBJECT
public:
    explicit ConfigListener(const QString &endpoint);

    void handleFrame(const BusFrame &frame);

signals:
    void setLanguageSignal();
    void setLogoSignal();
    void setThemeSignal();

public slots:
    void run();

private:
    const QString endpoint;
    BusFrame frame;
};
