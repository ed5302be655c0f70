// Screens for station-wide states and faults.
#include "mainwindow.h"
#include "station.h"

// Shared layout of the wait screens. The theme's style sheet centres text in its label, so boxes
// 150 high may overlap: a title at 85 centres on 85 + 75 = 160, the subtitle at 120 on 195, which
// keeps them 35 pixels apart.
void MainWindow::showWaitScreen(const char *name, const QString &title, int titleY, const QString &subtitle)
{
    beginScreen(name);
    placeText(titleLabel, titleStyle, title, 0, titleY, 480, 150);
    placeText(subtitleLabel, subtitleStyle, subtitle, 0, 120, 480, 150);
    placeBackground();
    placeLogo();
    place(warningLabel, 195, 30, 100, 100);
}

void MainWindow::InitializingScreen()
{
    showWaitScreen("InitializingScreen", tr("Initializing"), 85, tr("Please wait"));
}

void MainWindow::FactoryResetScreen()
{
    beginScreen("FactoryResetScreen");
    placeText(titleLabel, titleStyle, tr("Factory reset in progress"), 0, 110, 480, 150);
    placeBackground();
    placeLogo();
    place(warningLabel, 195, 45, 100, 100);
}

void MainWindow::WaitingForConnectionScreen()
{
    showWaitScreen("WaitingForConnectionScreen", tr("Waiting for connection"), 85, tr("Please wait"));
}

void MainWindow::AvailabilityErrorScreen()
{
    beginScreen("AvailabilityErrorScreen");
    placeBackground();
    placeLogo();
    place(warningLabel, 200, 35, 81, 85);
    placeText(titleLabel, titleStyle, tr("Station is unavailable"), 0, 85, 480, 150);
}

void MainWindow::CableErrorScreen()
{
    beginScreen("CableErrorScreen");
    placeBackground();
    placeLogo();
    place(warningLabel, 200, 35, 81, 85);
    placeText(titleLabel, titleStyle, tr("Charging failed"), 0, 85, 480, 150);
    placeText(subtitleLabel, subtitleStyle, tr("Check charging cable"), 0, 120, 480, 150);
}

// Title and subtitle sit higher than on the cable error screen, centred on 135 and 183, to make
// room for the contact text, whose box runs from 195 to 277.
void MainWindow::OutOfOrderScreen()
{
    beginScreen("OutOfOrderScreen");
    placeBackground();
    placeLogo();
    place(warningLabel, 200, 25, 81, 85);
    placeText(titleLabel, titleStyle, tr("Out of order"), 0, 60, 480, 150);
    placeText(subtitleLabel, subtitleStyle, tr("Please contact customer support"), 0, 108, 480, 150);
    // Queried anew each time the screen is built, so a changed contact needs no restart; it is
    // empty if the database cannot be opened.
    placeText(contactLabel, contactStyle, station.shadow->readContactInfo(), 0, 195, 480, 82);
}

void MainWindow::FirmwareUpdateScreen()
{
    // The subtitle has two lines and grows upwards too, so the title moves up from 85 to 75.
    showWaitScreen("FirmwareUpdateScreen", tr("Updating firmware"), 75, tr("Please do not start charging\nwhile updating"));
}

void MainWindow::FirmwareUpdateCompleteScreen()
{
    beginScreen("FirmwareUpdateCompleteScreen");
    placeBackground();
    placeLogo();
    place(completeLabel, 200, 35, 86, 81);
    placeText(titleLabel, titleStyle, tr("Firmware update is\ncompleted"), 0, 85, 480, 150);
    // Of the screens here, only this one and the failed one start backTimer: they report a result,
    // the others a lasting state.
    backTimer.start();
}

void MainWindow::FirmwareUpdateFailedScreen()
{
    beginScreen("FirmwareUpdateFailedScreen");
    placeBackground();
    placeLogo();
    place(warningLabel, 200, 35, 81, 85);
    placeText(titleLabel, titleStyle, tr("Firmware update is\nfailed"), 0, 85, 480, 150);
    backTimer.start();
}
