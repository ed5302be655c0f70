#pragma once

#include <QString>

// Where the display finds the station's databases, files and bus endpoints.
// Production uses the defaults; tests point them at their own copies.
struct StationFiles
{
    QString agentDb = "/var/lib/holmak/agent.db";
    QString webconfigDb = "/var/lib/holmak/webconfig.db";
    QString factoryDb = "/run/media/mmcblk1p3/mfgstore.db";
    QString factoryWebconfigDb = "/run/media/mmcblk1p3/webconfig.db";
    QString logo = "/var/lib/holmak/logo.png";
    QString factoryLogo = "/run/media/mmcblk1p3/uiLogo.png";
    QString wlanInterface = "/sys/class/net/wlan0";
    QString routerEndpoint = "ipc:///var/lib/routing.ipc";
    QString webconfigEndpoint = "ipc:///var/lib/webconfig.ipc";
};
