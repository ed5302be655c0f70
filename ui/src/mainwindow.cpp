#include "mainwindow.h"

#include <QDateTime>
#include <QMutexLocker>

#include "agentlistener.h"
#include "configlistener.h"
#include "logging.h"
#include "station.h"
#include "textformat.h"

namespace {

constexpr int progressCycleMs = 10000;
constexpr int cardCheckMs = 15000;
constexpr int transientScreenMs = 5000;
constexpr int onboardingPageMs = 5000;
constexpr int tickMs = 1000;

} // namespace

MainWindow::MainWindow(Station &station) : QMainWindow(nullptr), station(station)
{
    initWidgets();
    agentListener->moveToThread(agentThread);
    configListener->moveToThread(configThread);
    // Fonts first: the language step below already draws the first screen.
    loadFonts();
    setTheme();
    SetLanguage();
    loadLogo();
    connectSignals();
    checkScreen();
    agentThread->start();
    configThread->start();
}

QLabel *MainWindow::imageLabel(const QString &fileName)
{
    QLabel *label = new QLabel(this);
    labels.append(label);
    themeImages.append({fileName, label});
    return label;
}

QLabel *MainWindow::textLabel()
{
    QLabel *label = new QLabel(this);
    label->setAlignment(Qt::AlignCenter);
    labels.append(label);
    return label;
}

void MainWindow::initWidgets()
{
    // Creation order is stacking order: the onboarding frame lies under the pictures drawn on it.
    backgroundLabel = imageLabel("background.png");
    rectangleLabel = imageLabel("rectangle.png");
    onboardBgLabel = imageLabel("onboard-bg.png");
    onboardFrameLabel = imageLabel("onboard-frame.png");
    rectangle2Label = imageLabel("rectangle2.png");
    shapeLabel = imageLabel("shape.png");
    groupLabel = imageLabel("group.png");
    carLabel = imageLabel("car.png");
    cardReadLabel = imageLabel("card-read.png");
    completeLabel = imageLabel("complete.png");
    warningLabel = imageLabel("warning.png");
    timerIconLabel = imageLabel("timer-icon.png");
    ecoLabel = imageLabel("eco.png");
    reservationLabel = imageLabel("reservation.png");
    rlineLabel = imageLabel("rline.png");
    rline2Label = imageLabel("rline2.png");
    lineLabel1 = imageLabel("line.png");
    lineLabel2 = imageLabel("line.png");
    lineLabel3 = imageLabel("line.png");
    tlineLabel1 = imageLabel("tline.png");
    tlineLabel2 = imageLabel("tline.png");
    onboardCircleLabel = imageLabel("onboard-circle.png");
    onboardCircle2Label = imageLabel("onboard-circle.png");
    onboardCardReadLabel = imageLabel("onboard-card-read.png");
    onboardCardTapLabel = imageLabel("onboard-card-tap.png");
    onboardAppLabel = imageLabel("onboard-app.png");
    onboardChargingLabel = imageLabel("onboard-charging.png");
    onboardPointLabel = imageLabel("onboard-point.png");
    onboardPoint2Label = imageLabel("onboard-point.png");
    onboardPointSelectedLabel = imageLabel("onboard-point-selected.png");
    logoLabel = new QLabel(this);
    labels.append(logoLabel);

    titleLabel = textLabel();
    subtitleLabel = textLabel();
    contactLabel = textLabel();
    onboardingTextLabel = textLabel();
    powerCaptionLabel = textLabel();
    powerValueLabel = textLabel();
    energyCaptionLabel = textLabel();
    energyValueLabel = textLabel();
    durationCaptionLabel = textLabel();
    durationValueLabel = textLabel();
    finishDurationCaptionLabel = textLabel();
    finishDurationValueLabel = textLabel();
    summaryEnergyCaptionLabel = textLabel();
    summaryEnergyValueLabel = textLabel();
    infoCaptionLabel = textLabel();
    infoValueLabel = textLabel();

    for (QLabel *label : labels)
        label->hide();

    progressBar = new QProgressBar(this);
    progressBar->setTextVisible(false);
    progressBar->setStyleSheet("background-color: white");
    progressBar->hide();
    progressAnimation = new QPropertyAnimation(progressBar, "value", this);
    progressAnimation->setStartValue(0);
    progressAnimation->setEndValue(100);
    progressAnimation->setDuration(progressCycleMs);
    progressAnimation->setLoopCount(-1);

    const QPair<QTimer *, int> timers[] = {
        {&rfidCheckTimer, cardCheckMs},          {&backTimer, transientScreenMs},
        {&onboardingCardAddTimer, onboardingPageMs}, {&onboardingAppTimer, onboardingPageMs},
        {&onboardingChargingTimer, onboardingPageMs}, {&durationTimer, tickMs},
        {&reserveTimer, tickMs},
    };
    for (const auto &timer : timers) {
        timer.first->setInterval(timer.second);
        timer.first->setSingleShot(timer.first != &durationTimer && timer.first != &reserveTimer);
        screenTimers.append(timer.first);
    }

    agentThread = new QThread;
    agentListener = new AgentListener(station);
    configThread = new QThread;
    configListener = new ConfigListener(station.files.webconfigEndpoint);
}

void MainWindow::connectSignals()
{
    connect(agentThread, &QThread::started, agentListener, &AgentListener::run);
    connect(configThread, &QThread::started, configListener, &ConfigListener::run);
    connect(agentListener, &AgentListener::setLanguageSignal, this, &MainWindow::SetLanguage, Qt::QueuedConnection);
    connect(agentListener, &AgentListener::setThemeSignal, this, &MainWindow::setTheme, Qt::QueuedConnection);
    connect(agentListener, &AgentListener::RFIDErrorSignal, this, &MainWindow::RFIDErrorScreen, Qt::QueuedConnection);
    connect(agentListener, &AgentListener::RFIDCheckSignal, this, &MainWindow::RFIDCheckScreen, Qt::QueuedConnection);
    connect(configListener, &ConfigListener::setLanguageSignal, this, &MainWindow::SetLanguage, Qt::QueuedConnection);
    connect(configListener, &ConfigListener::setLogoSignal, this, &MainWindow::loadLogo, Qt::QueuedConnection);
    connect(configListener, &ConfigListener::setThemeSignal, this, &MainWindow::setTheme, Qt::QueuedConnection);
    connect(&station, &Station::stationUpdateSignal, this, &MainWindow::checkScreen, Qt::QueuedConnection);
    // Emitted in the agent thread, where the listener lives.
    connect(&station, &Station::requestStationStatusSignal, agentListener, &AgentListener::requestStationStatus,
            Qt::DirectConnection);
    connect(station.shadow, &Shadow::statusUpdateSignal, this, &MainWindow::checkScreen, Qt::QueuedConnection);
    connect(station.shadow, &Shadow::metricsUpdateSignal, this, &MainWindow::updateMetricsSlot, Qt::QueuedConnection);
    connect(&rfidCheckTimer, &QTimer::timeout, this, &MainWindow::RFIDErrorScreen);
    connect(&backTimer, &QTimer::timeout, this, &MainWindow::checkScreen);
    connect(&durationTimer, &QTimer::timeout, this, &MainWindow::Duration);
    connect(&reserveTimer, &QTimer::timeout, this, &MainWindow::ReserveUpdate);
    routeCardAddTimer();
    connect(&onboardingAppTimer, &QTimer::timeout, this, &MainWindow::OnboardingChargingScreen);
    connect(&onboardingChargingTimer, &QTimer::timeout, this, &MainWindow::OnboardingCardAddScreen);
}

void MainWindow::hideAll()
{
    for (QTimer *timer : screenTimers)
        timer->stop();
    for (QLabel *label : labels)
        label->hide();
    progressBar->hide();
}

void MainWindow::beginScreen(const char *name)
{
    logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "%s\n", name);
    hideAll();
}

void MainWindow::place(QWidget *widget, int x, int y, int width, int height)
{
    widget->setGeometry(x, y, width, height);
    widget->show();
}

void MainWindow::placeText(QLabel *label, TextStyle &style, const QString &text, int x, int y, int width, int height)
{
    label->setGeometry(x, y, width, height);
    style.apply(label, text);
    label->show();
}

void MainWindow::placeBackground()
{
    place(backgroundLabel, 0, 0, 482, 272);
}

void MainWindow::placeLogo()
{
    place(logoLabel, 395, 5, 80, 80);
}

void MainWindow::checkScreen()
{
    showScreen(chooseScreen(station.screenInputs()));
}

void MainWindow::showScreen(Screen screen)
{
    switch (screen) {
    case Screen::Unchanged: break;
    case Screen::Initializing: InitializingScreen(); break;
    case Screen::FactoryReset: FactoryResetScreen(); break;
    case Screen::AvailabilityError: AvailabilityErrorScreen(); break;
    case Screen::CableError: CableErrorScreen(); break;
    case Screen::OutOfOrder: OutOfOrderScreen(); break;
    case Screen::OnboardingCardAdd: OnboardingCardAddScreen(); break;
    case Screen::WaitingForConnection: WaitingForConnectionScreen(); break;
    case Screen::OnboardingConfiguration: OnboardingConfigurationScreen(); break;
    case Screen::OnboardingMasterAddition: OnboardingMasterAdditionScreen(); break;
    case Screen::OnboardingCardAdded: OnboardingCardAddedScreen(); break;
    case Screen::OnboardingCardDeleted: OnboardingCardDeletedScreen(); break;
    case Screen::FirmwareUpdate: FirmwareUpdateScreen(); break;
    case Screen::FirmwareUpdateComplete: FirmwareUpdateCompleteScreen(); break;
    case Screen::FirmwareUpdateFailed: FirmwareUpdateFailedScreen(); break;
    case Screen::LimitedSupply: LimitedSupplyScreen(); break;
    case Screen::ConnectCable: ConnectCableScreen(false); break;
    case Screen::ConnectCableAuthorized: ConnectCableScreen(true); break;
    case Screen::PrepareCharge: PrepareChargeScreen(); break;
    case Screen::RFIDRead: RFIDReadScreen(); break;
    case Screen::EcoCharge: EcoChargeScreen(); break;
    case Screen::DelayCharge: DelayChargeScreen(); break;
    case Screen::Charge: ChargeScreen(); break;
    case Screen::ChargeSuspended: ChargeSuspendedScreen(); break;
    case Screen::ChargeFinish: ChargeFinishScreen(); break;
    case Screen::Reserve: ReserveScreen(); break;
    }
}

QString MainWindow::sessionMinutesText()
{
    int status, startTime;
    {
        QMutexLocker lock(&station.modelMutex);
        status = station.shadow->session.status;
        startTime = station.shadow->session.startTime;
    }
    return minutesText(chargeDurationMinutes(status, startTime, QDateTime::currentMSecsSinceEpoch()), tr("h"), tr("min"));
}

QString MainWindow::chargedEnergyText()
{
    QMutexLocker lock(&station.modelMutex);
    const Shadow &shadow = *station.shadow;
    const double charged = shadow.metricsReceived ? shadow.meterEnergy - shadow.session.initialEnergy
                                                  : double(shadow.session.lastEnergy) - shadow.session.initialEnergy;
    return energyText(charged);
}

QString MainWindow::reservationText()
{
    QString expiry;
    {
        QMutexLocker lock(&station.modelMutex);
        expiry = station.shadow->expiryDate;
    }
    const double secondsLeft = reservationSecondsLeft(expiry, QDateTime::currentSecsSinceEpoch());
    return reservationMinutesText(reservationMinutesLeft(secondsLeft), tr("h"), tr("min"));
}
