#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QPair>
#include <QPixmap>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QVector>

#include "screenchoice.h"
#include "textstyle.h"

class AgentListener;
class ConfigListener;
class Station;

// The display's one window: every widget of every screen is its child, and a
// screen is the set of them that it places and shows after hiding all others.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(Station &station);
    // Shows this screen now, whatever the station state.
    void showScreen(Screen screen);

public slots:
    void checkScreen();
    void setTheme();
    void SetLanguage();
    void loadLogo();
    void updateMetricsSlot();
    void Duration();
    void ReserveUpdate();

    void RFIDCheckScreen();
    void RFIDErrorScreen();
    void ChargeSuspendedScreen();
    void AvailabilityErrorScreen();
    void OnboardingCardAddScreen();
    void OnboardingAmpelloScreen();
    void OnboardingChargingScreen();
    void OnboardingMasterAdditionScreen();
    void OnboardingCardAddedScreen();
    void OnboardingCardDeletedScreen();
    void OnboardingConfigurationScreen();

private:
    // Charging screens
    void ConnectCableScreen(bool authorizedCard);
    void RFIDReadScreen();
    void PrepareChargeScreen();
    void ChargeScreen();
    void ChargeFinishScreen();
    void ReserveScreen();
    void DelayChargeScreen();
    void EcoChargeScreen();
    void LimitedSupplyScreen();
    // Station state and error screens
    void InitializingScreen();
    void FactoryResetScreen();
    void WaitingForConnectionScreen();
    void CableErrorScreen();
    void OutOfOrderScreen();
    void FirmwareUpdateScreen();
    void FirmwareUpdateCompleteScreen();
    void FirmwareUpdateFailedScreen();
    // Title, subtitle and warning sign of the screens that ask to wait
    void showWaitScreen(const char *name, const QString &title, int titleY, const QString &subtitle);
    // Energy and duration panel of the suspended and finished screens
    void placeSessionSummary(QLabel *durationCaption, QLabel *durationValue, const QString &duration);
    // Shared by the onboarding screens
    void showOnboardingFrame();
    void placePageDots(int currentPage, bool threePages);
    void placeTappedCard();
    void showUserCardConfirmation(const QString &text);
    void routeCardAddTimer();

    void initWidgets();
    void connectSignals();
    void hideAll();
    // Common first steps of every screen: log its name, hide everything.
    void beginScreen(const char *name);
    void place(QWidget *widget, int x, int y, int width, int height);
    void placeText(QLabel *label, TextStyle &style, const QString &text, int x, int y, int width, int height);
    void placeBackground();
    void placeLogo();

    // Texts shared by several screens
    QString sessionMinutesText();
    QString chargedEnergyText();
    QString reservationText();

    void applyTheme(const QString *themeName);
    void applyLanguage(const QString *code);
    void loadFonts();
    QLabel *imageLabel(const QString &fileName);
    QLabel *textLabel();

    Station &station;

    QLabel *backgroundLabel, *rectangleLabel, *rectangle2Label, *shapeLabel, *groupLabel, *carLabel;
    QLabel *cardReadLabel, *completeLabel, *warningLabel, *timerIconLabel, *ecoLabel, *reservationLabel;
    QLabel *rlineLabel, *rline2Label, *lineLabel1, *lineLabel2, *lineLabel3, *tlineLabel1, *tlineLabel2;
    QLabel *onboardBgLabel, *onboardFrameLabel, *onboardCircleLabel, *onboardCircle2Label;
    QLabel *onboardCardReadLabel, *onboardCardTapLabel, *onboardAppLabel, *onboardChargingLabel;
    QLabel *onboardPointLabel, *onboardPoint2Label, *onboardPointSelectedLabel, *logoLabel;

    QLabel *titleLabel, *subtitleLabel, *contactLabel, *onboardingTextLabel;
    QLabel *powerCaptionLabel, *powerValueLabel, *energyCaptionLabel, *energyValueLabel;
    QLabel *durationCaptionLabel, *durationValueLabel, *finishDurationCaptionLabel, *finishDurationValueLabel;
    QLabel *summaryEnergyCaptionLabel, *summaryEnergyValueLabel, *infoCaptionLabel, *infoValueLabel;

    QVector<QLabel *> labels;  // every label above, for hideAll
    QVector<QPair<QString, QLabel *>> themeImages;
    QVector<QTimer *> screenTimers;

    TextStyle titleStyle, subtitleStyle, valueStyle, captionStyle, contactStyle;

    QProgressBar *progressBar;
    QPropertyAnimation *progressAnimation;
    QTimer rfidCheckTimer, backTimer, onboardingCardAddTimer, onboardingAppTimer, onboardingChargingTimer;
    QTimer durationTimer, reserveTimer;

    // The listener threads run their receive loops for the life of the process: never deleted.
    QThread *agentThread, *configThread;
    AgentListener *agentListener;
    ConfigListener *configListener;

    QString theme = "darkblue";
    QTranslator translator;
    QPixmap logoPixmap;
};
