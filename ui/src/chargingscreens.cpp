// The screens that accompany a charge.
#include <QDateTime>
#include <QMutexLocker>

#include "mainwindow.h"
#include "station.h"
#include "textformat.h"

// With an authorized card the screen needs two lines, so the request to plug in the cable moves to
// the subtitle; without one the request is itself the title.
void MainWindow::ConnectCableScreen(bool authorizedCard)
{
    beginScreen("ConnectCableScreen");
    place(shapeLabel, 0, 117, 103, 155);
    place(groupLabel, 90, 23, 146, 99);
    if (authorizedCard) {
        placeText(titleLabel, titleStyle, tr("Authorized Card"), 50, 85, 480, 150);
        placeText(subtitleLabel, subtitleStyle, tr("Plug charging cable"), 50, 120, 480, 150);
    } else {
        placeText(titleLabel, titleStyle, tr("Connect charging cable"), 30, 100, 480, 100);
    }
    placeBackground();
    placeLogo();
}

void MainWindow::RFIDReadScreen()
{
    beginScreen("RFIDReadScreen");
    bool smartActivated;
    {
        // The inner block holds modelMutex just long enough to copy the flag; the call to
        // companionAppAvailable() and the drawing run after it is released.
        QMutexLocker lock(&station.modelMutex);
        smartActivated = station.shadow->smartActivated != 0;
    }
    // Both conditions must hold: with smartActivated at 1 but no companion app available, the text
    // offers the card alone.
    const bool offerApp = smartActivated && station.companionAppAvailable();
    place(cardReadLabel, 50, 25, 186, 213);
    placeText(titleLabel, titleStyle, offerApp ? tr("Tap your card\nor use\nAmpello app") : tr("Tap your card\nto the reader"),
              115, 75, 480, 130);
    placeBackground();
    placeLogo();
}

void MainWindow::RFIDCheckScreen()
{
    beginScreen("RFIDCheckScreen");
    placeText(subtitleLabel, subtitleStyle, tr("Please wait "), 0, 135, 480, 150);
    placeText(titleLabel, titleStyle, tr("Checking RFID authorization"), 0, 90, 480, 150);
    placeBackground();
    placeLogo();
    place(warningLabel, 195, 30, 100, 100);
    rfidCheckTimer.start();
}

// Takes its wording from the status at the moment the card is refused, then starts backTimer once
// the screen is complete.
void MainWindow::RFIDErrorScreen()
{
    int status;
    {
        QMutexLocker lock(&station.modelMutex);
        status = station.shadow->status;
    }
    // A suspended session still counts as running, whichever side suspended it. In these three
    // states the refused card is reported as a failed attempt to stop; in any other state, as a
    // charge that failed to start.
    const bool sessionRunning = status == value(Enum::Status::Charging) || status == value(Enum::Status::SuspendedEVSE) ||
                                status == value(Enum::Status::SuspendedEV);
    beginScreen("RFIDErrorScreen");
    placeBackground();
    placeLogo();
    place(warningLabel, 200, 35, 81, 85);
    if (sessionRunning) {
        placeText(titleLabel, titleStyle, tr("RFID Card not authorized\nto stop charging"), 0, 85, 480, 150);
    } else {
        placeText(titleLabel, titleStyle, tr("Charging failed"), 0, 85, 480, 150);
        placeText(subtitleLabel, subtitleStyle, tr("Invalid RFID Card"), 0, 120, 480, 150);
    }
    backTimer.start();
}

void MainWindow::PrepareChargeScreen()
{
    showWaitScreen("PrepareChargeScreen", tr("Preparing for charging"), 85, tr("Please wait"));
}

// Draws the live view of a charge. updateMetricsSlot() later rewrites the power and energy values
// and Duration() the minutes, each on the labels placed here, so the labels and valueStyle must
// stay the same in all three.
void MainWindow::ChargeScreen()
{
    double power;
    {
        QMutexLocker lock(&station.modelMutex);
        power = station.shadow->power;
    }
    beginScreen("ChargeScreen");
    place(carLabel, 130, 75, 223, 86);
    placeBackground();
    placeLogo();
    place(rectangleLabel, 0, 193, 480, 79);
    placeText(powerCaptionLabel, captionStyle, tr("Power"), -5, 180, 150, 80);
    placeText(powerValueLabel, valueStyle, powerText(power), 0, 210, 140, 80);
    placeText(energyCaptionLabel, captionStyle, tr("Energy"), 165, 180, 140, 80);
    placeText(energyValueLabel, valueStyle, chargedEnergyText(), 165, 210, 140, 80);
    placeText(durationCaptionLabel, captionStyle, tr("Duration"), 340, 180, 140, 80);
    placeText(durationValueLabel, valueStyle, sessionMinutesText(), 350, 210, 120, 80);
    place(lineLabel1, 27, 232, 83, 11);
    place(lineLabel2, 193, 232, 83, 11);
    place(lineLabel3, 370, 232, 83, 11);
    place(progressBar, 14, 165, 452, 35);
    // Started only when it is not running, so drawing the screen again during a charge leaves the
    // bar's movement undisturbed.
    if (progressAnimation->state() != QAbstractAnimation::Running)
        progressAnimation->start();
    durationTimer.start();
}

// The caller passes the duration labels because the two users differ. ChargeSuspendedScreen()
// hands over durationValueLabel, which Duration() keeps rewriting; ChargeFinishScreen() hands over
// labels of its own, so a call to Duration() cannot overwrite the final figure. The energy labels
// are common to both.
void MainWindow::placeSessionSummary(QLabel *durationCaption, QLabel *durationValue, const QString &duration)
{
    place(rectangle2Label, 0, 173, 480, 99);
    place(tlineLabel1, 40, 222, 150, 13);
    place(tlineLabel2, 285, 222, 150, 13);
    placeText(durationCaption, captionStyle, tr("Duration:"), 280, 168, 160, 80);
    placeText(durationValue, valueStyle, duration, 280, 205, 160, 80);
    placeText(summaryEnergyCaptionLabel, captionStyle, tr("Energy:"), 35, 168, 160, 80);
    placeText(summaryEnergyValueLabel, valueStyle, chargedEnergyText(), 35, 205, 160, 80);
}

void MainWindow::ChargeSuspendedScreen()
{
    beginScreen("ChargeSuspendedScreen");
    placeBackground();
    placeLogo();
    place(warningLabel, 200, 20, 81, 85);
    placeText(titleLabel, titleStyle, tr("Charging is finished "), 0, 55, 480, 150);
    // The second half of the sentence sits in subtitleLabel but takes titleStyle, so that both
    // lines look alike.
    placeText(subtitleLabel, titleStyle, tr("or suspended"), 0, 90, 480, 150);
    placeSessionSummary(durationCaptionLabel, durationValueLabel, sessionMinutesText());
    durationTimer.start();
}

void MainWindow::ChargeFinishScreen()
{
    qint64 minutes;
    {
        // The status and both times are read under one lock so that they belong to the same state
        // of the session. The reference points into the model, so it is used only inside this
        // block; the minutes leave it as a plain number.
        QMutexLocker lock(&station.modelMutex);
        const ChargeSession &session = station.shadow->session;
        minutes = finishMinutes(session.status, session.startTime, session.finishTime, QDateTime::currentSecsSinceEpoch());
    }
    beginScreen("ChargeFinishScreen");
    placeBackground();
    placeLogo();
    placeText(titleLabel, titleStyle, tr("Charging is finished"), 0, 40, 480, 150);
    placeSessionSummary(finishDurationCaptionLabel, finishDurationValueLabel, minutesText(minutes, tr("h"), tr("min")));
}

void MainWindow::ReserveScreen()
{
    // The text is worked out before beginScreen(), and ReserveUpdate() later replaces it in
    // infoValueLabel through the same reservationText().
    const QString remaining = reservationText();
    beginScreen("ReserveScreen");
    placeBackground();
    placeLogo();
    placeText(titleLabel, titleStyle, tr("Station is reserved"), 0, 70, 480, 150);
    place(reservationLabel, 200, 35, 86, 84);
    place(rectangle2Label, 0, 173, 480, 99);
    place(rline2Label, 20, 222, 439, 13);
    placeText(infoCaptionLabel, titleStyle, tr("Remaining time to finish reservation"), 0, 168, 480, 80);
    placeText(infoValueLabel, subtitleStyle, remaining, 150, 205, 160, 80);
    reserveTimer.start();
}

// Shows the remaining minutes as they stood when the screen was drawn: unlike ReserveScreen(),
// this method starts no timer to refresh them.
void MainWindow::DelayChargeScreen()
{
    int remainingMinutes;
    {
        QMutexLocker lock(&station.modelMutex);
        remainingMinutes = station.delayCharge.remainingTime;
    }
    beginScreen("DelayChargeScreen");
    placeBackground();
    placeLogo();
    placeText(titleLabel, titleStyle, tr("Delay charge is active"), 0, 70, 480, 150);
    place(timerIconLabel, 200, 35, 76, 80);
    place(rectangle2Label, 0, 173, 480, 99);
    place(rlineLabel, 140, 222, 193, 13);
    placeText(infoCaptionLabel, titleStyle, tr("Remaining Time"), 0, 168, 480, 80);
    placeText(infoValueLabel, subtitleStyle, minutesText(remainingMinutes, tr("h"), tr("min")), 0, 205, 480, 80);
}

void MainWindow::EcoChargeScreen()
{
    QString period;
    {
        QMutexLocker lock(&station.modelMutex);
        // Both strings are read under the lock, since the model may replace them from another
        // thread, and period carries the joined text out of the block. A start of 22:00 and a stop
        // of 06:00 show as "22:00 - 06:00".
        period = formatText("%s - %s", qUtf8Printable(station.ecoCharge.startTime), qUtf8Printable(station.ecoCharge.stopTime));
    }
    beginScreen("EcoChargeScreen");
    placeBackground();
    placeLogo();
    placeText(titleLabel, titleStyle, tr("Eco charge is active"), 0, 70, 480, 150);
    place(ecoLabel, 200, 35, 80, 76);
    place(rectangle2Label, 0, 173, 480, 99);
    place(rlineLabel, 140, 222, 193, 13);
    placeText(infoCaptionLabel, titleStyle, tr("Time Period"), 130, 168, 220, 80);
    placeText(infoValueLabel, subtitleStyle, period, 150, 205, 160, 80);
}

void MainWindow::LimitedSupplyScreen()
{
    beginScreen("LimitedSupplyScreen");
    placeBackground();
    placeLogo();
    place(warningLabel, 200, 35, 81, 85);
    placeText(titleLabel, titleStyle, tr("Charging is not possible due to\nlimited supply"), 0, 100, 480, 150);
}

// Refreshes the one label that ChargeScreen() and ChargeSuspendedScreen() share for the running
// duration, without drawing the screen again.
void MainWindow::Duration()
{
    valueStyle.apply(durationValueLabel, sessionMinutesText());
}

// Copies the power under the lock and writes the labels after releasing it, so that the model is
// not held up by drawing.
void MainWindow::updateMetricsSlot()
{
    double power;
    {
        QMutexLocker lock(&station.modelMutex);
        power = station.shadow->power;
    }
    valueStyle.apply(powerValueLabel, powerText(power));
    valueStyle.apply(energyValueLabel, chargedEnergyText());
}

// Belongs to ReserveScreen() alone: infoValueLabel also carries the values of DelayChargeScreen()
// and EcoChargeScreen(), which a call made while they are shown would replace.
void MainWindow::ReserveUpdate()
{
    // The countdown stops at 0 once the reservation has expired.
    subtitleStyle.apply(infoValueLabel, reservationText());
}
