// The display's main window for unit tests.
#pragma once

#include <QJsonDocument>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include "mainwindow.h"
#include "station.h"
#include "testdb.h"

// The window on the offscreen platform, its station files in a temporary folder
// and its bus endpoints leading nowhere.
class Window : public ::testing::Test
{
protected:
    TestStation dir;
    StationFiles files;
    Station *station;
    MainWindow *window;

    void SetUp() override
    {
        files.agentDb = dir.path("agent.db");
        files.webconfigDb = dir.path("webconfig.db");
        files.factoryDb = dir.path("mfgstore.db");
        files.factoryWebconfigDb = dir.path("factory-webconfig.db");
        files.logo = dir.path("logo.png");
        files.factoryLogo = dir.path("uiLogo.png");
        files.wlanInterface = dir.path("wlan0");
        files.routerEndpoint = "ipc://" + dir.path("routing.ipc");
        files.webconfigEndpoint = "ipc://" + dir.path("webconfig.ipc");
        station = new Station(files);
        window = new MainWindow(*station);
        window->show();
    }
    // The window and station stay: their listener threads run for the life of the process.

    // Labels shown at this place and size.
    int shownAt(const QRect &place) const
    {
        int count = 0;
        for (QLabel *label : window->findChildren<QLabel *>())
            count += label->isVisible() && label->geometry() == place;
        return count;
    }
    int pageDots() const
    {
        int count = 0;
        for (QLabel *label : window->findChildren<QLabel *>())
            count += label->isVisible() && label->y() == 250 && label->width() == 14;
        return count;
    }
    void showStation(const char *status)
    {
        station->parseChargeStationStatusNotification(QJsonDocument::fromJson(status).object());
        QTest::qWait(50);  // the queued screen choice
    }
};

