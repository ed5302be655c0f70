// Screens shown while the station is being set up.
#include "mainwindow.h"
#include "station.h"

namespace {

// Page dots at y 250: three pages with the companion app, two without.
constexpr int dotY = 250, dotSize = 14;
constexpr int threeDots[] = {218, 233, 248};
constexpr int twoDots[] = {225, 241};

} // namespace

void MainWindow::placePageDots(int currentPage, bool threePages)
{
    const int *x = threePages ? threeDots : twoDots;
    const int pages = threePages ? 3 : 2;
    QLabel *others[] = {onboardPointLabel, onboardPoint2Label};
    int other = 0;
    for (int page = 0; page < pages; ++page)
        place(page == currentPage ? onboardPointSelectedLabel : others[other++], x[page], dotY, dotSize, dotSize);
}

void MainWindow::showOnboardingFrame()
{
    place(onboardBgLabel, 0, 0, 482, 272);
    place(onboardFrameLabel, 0, 0, 480, 167);
}

void MainWindow::placeTappedCard()
{
    place(onboardCircleLabel, 165, 10, 150, 150);
    place(onboardCardReadLabel, 195, 18, 119, 135);
    place(onboardCardTapLabel, 228, 58, 28, 23);
}

void MainWindow::routeCardAddTimer()
{
    disconnect(&onboardingCardAddTimer, &QTimer::timeout, this, nullptr);
    if (station.companionAppAvailable())
        connect(&onboardingCardAddTimer, &QTimer::timeout, this, &MainWindow::OnboardingAmpelloScreen);
    else
        connect(&onboardingCardAddTimer, &QTimer::timeout, this, &MainWindow::OnboardingChargingScreen);
}

void MainWindow::OnboardingCardAddScreen()
{
    routeCardAddTimer();
    const bool threePages = station.companionAppAvailable();
    beginScreen("OnboardingCardAddScreen");
    placeText(onboardingTextLabel, titleStyle, tr("Tap your master card\nto add a card"), 0, 125, 480, 150);
    showOnboardingFrame();
    placeTappedCard();
    placePageDots(0, threePages);
    placeLogo();
    onboardingCardAddTimer.start();
}

void MainWindow::OnboardingAmpelloScreen()
{
    beginScreen("OnboardingAmpelloScreen");
    placeText(onboardingTextLabel, titleStyle, tr("Download Ampello app\nand pair it with the device"), 0, 125, 480, 150);
    showOnboardingFrame();
    place(onboardCircleLabel, 165, 10, 150, 150);
    place(onboardAppLabel, 205, 23, 65, 126);
    placePageDots(1, true);
    placeLogo();
    onboardingAppTimer.start();
}

void MainWindow::OnboardingChargingScreen()
{
    const bool threePages = station.companionAppAvailable();
    beginScreen("OnboardingChargingScreen");
    placeText(onboardingTextLabel, titleStyle, tr("Connect charging cable\nto start charging"), 0, 125, 480, 150);
    showOnboardingFrame();
    place(onboardCircleLabel, 165, 10, 150, 150);
    place(onboardChargingLabel, 184, 23, 112, 119);
    placePageDots(threePages ? 2 : 1, threePages);
    placeLogo();
    onboardingChargingTimer.start();
}

void MainWindow::OnboardingMasterAdditionScreen()
{
    beginScreen("OnboardingMasterAdditionScreen");
    placeText(onboardingTextLabel, titleStyle, tr("Tap your RFID Card\nto set it as new\nMaster Card"), 0, 140, 480, 150);
    showOnboardingFrame();
    placeTappedCard();
    placeLogo();
}

void MainWindow::showUserCardConfirmation(const QString &text)
{
    placeText(onboardingTextLabel, titleStyle, text, 0, 125, 480, 150);
    showOnboardingFrame();
    place(completeLabel, 197, 45, 86, 81);
    placeLogo();
    backTimer.start();
}

void MainWindow::OnboardingCardAddedScreen()
{
    beginScreen("OnboardingCardAddedScreen");
    showUserCardConfirmation(tr("User card is added\nto local list"));
}

void MainWindow::OnboardingCardDeletedScreen()
{
    beginScreen("OnboardingCardDeletedScreen");
    showUserCardConfirmation(tr("User card is deleted\nfrom local list"));
}

void MainWindow::OnboardingConfigurationScreen()
{
    const bool withApp = station.companionAppAvailable();
    beginScreen("OnboardingConfigurationScreen");
    placeText(onboardingTextLabel, titleStyle,
              withApp ? tr("Tap User Card or\nconfigure Ampello\nfrom your smartphone") : tr("Tap User Card"), 0, 140, 480, 150);
    showOnboardingFrame();
    // Without the app the card sits alone, moved right to the centre.
    const int shift = withApp ? 0 : 80;
    place(onboardCircleLabel, 80 + shift, 10, 150, 150);
    place(onboardCardReadLabel, 110 + shift, 18, 119, 135);
    place(onboardCardTapLabel, 142 + shift, 58, 28, 23);
    if (withApp) {
        place(onboardCircle2Label, 240, 10, 150, 150);
        place(onboardAppLabel, 283, 23, 65, 126);
    }
    placeLogo();
}
