/*
 * Drives the window through station states and checks what is on display by position: a picture is
 * recognised by its rectangle, a page sequence by its number of dots. States come in through
 * showStation or directly through the shadow's parser. Pages change and animations advance in the
 * event loop, so tests that depend on them wait with QTest instead of checking at once.
 */
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QPropertyAnimation>
#include <QTest>
#include <gtest/gtest.h>

#include "mainwindow.h"
#include "station.h"
#include "testdb.h"
#include "windowfixture.h"

namespace {

// Text that is no JSON object yields an empty object, so a typo in a test's literal shows up as
// missing members, not as a parse error.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// Rectangles are x, y, width, height and serve as the identity of a picture, so a layout change
// must be repeated here.
const QRect appPicture(205, 23, 65, 126);
const QRect cablePicture(184, 23, 112, 119);
const QRect secondCircle(240, 10, 150, 150);
// Well beyond the 5 s an onboarding page stays.
constexpr int pageWaitMs = 15000;

} // namespace

TEST_F(Window, OnboardingOffersTheAppOnceWlan0Exists)
{
    showStation(R"({"status":"Onboarding"})");
    EXPECT_EQ(pageDots(), 2) << "no wlan0: card and cable pages";

    // Opening the file for writing creates it, and its mere existence stands for the interface;
    // nothing is written to it.
    QFile wlan(files.wlanInterface);
    ASSERT_TRUE(wlan.open(QIODevice::WriteOnly));
    // The card page chose its successor when it was shown: the cable page, whose dots count anew.
    // Waited for with a deadline: the 5 s page timer may run late on a loaded machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownAt(cablePicture) == 1; }, pageWaitMs));
    EXPECT_EQ(shownAt(cablePicture), 1);
    EXPECT_EQ(pageDots(), 3);
    // The next card page leads to the app page.
    window->OnboardingCardAddScreen();
    EXPECT_EQ(pageDots(), 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownAt(appPicture) == 1; }, pageWaitMs));
    EXPECT_EQ(shownAt(appPicture), 1);
    EXPECT_EQ(pageDots(), 3);

    window->OnboardingConfigurationScreen();
    EXPECT_EQ(shownAt(secondCircle), 1) << "card and app side by side";
    // Removing the file takes the interface away again, so the next call must look for it anew to
    // drop the second circle.
    wlan.remove();
    window->OnboardingConfigurationScreen();
    EXPECT_EQ(shownAt(secondCircle), 0);
}

TEST_F(Window, ProgressAnimationRunsOnOnceStarted)
{
    showStation(R"({"status":"Normal"})");
    station->shadow->parseStatusNotification(json(R"({"status":"Charging","errorCode":"NoError"})"));
    QTest::qWait(50);
    auto *animation = window->findChild<QPropertyAnimation *>();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->state(), QAbstractAnimation::Running);
    QTest::qWait(300);
    // Taken after about 350 ms of running. Some 100 ms more pass before the last check, so an
    // undisturbed animation is beyond this value, while one restarted by the second Charging would
    // be only about 50 ms in.
    const int running = animation->currentTime();
    station->shadow->parseStatusNotification(json(R"({"status":"Finishing","errorCode":"NoError"})"));
    QTest::qWait(50);
    EXPECT_EQ(animation->state(), QAbstractAnimation::Running) << "other screens leave it running";
    station->shadow->parseStatusNotification(json(R"({"status":"Charging","errorCode":"NoError"})"));
    QTest::qWait(50);
    EXPECT_GT(animation->currentTime(), running) << "showing the charging screen again does not restart it";
}

TEST_F(Window, EveryScreenHidesTheLastOne)
{
    showStation(R"({"status":"FactoryReset"})");
    EXPECT_EQ(shownAt(QRect(195, 45, 100, 100)), 1);
    showStation(R"({"status":"Onboarding"})");
    EXPECT_EQ(shownAt(QRect(195, 45, 100, 100)), 0);
    // A count of 2 would mean that another full-size label is still visible.
    EXPECT_EQ(shownAt(QRect(0, 0, 482, 272)), 1) << "the onboarding background alone";
}

TEST_F(Window, UnknownThemeFallsBackToTheDefaultTheme)
{
    makeDatabase(files.webconfigDb, {"CREATE TABLE generalSettings (id INTEGER, uiTheme TEXT, displayLanguage TEXT)",
                                     "INSERT INTO generalSettings VALUES (1, 'orange', 'en')"});
    // Only a visible full-window label with a picture counts; without one the result is a null
    // image.
    auto background = [&]() -> QImage {
        for (QLabel *label : window->findChildren<QLabel *>()) {
            if (label->isVisible() && label->geometry() == QRect(0, 0, 482, 272) && !label->pixmap(Qt::ReturnByValue).isNull())
                return label->pixmap(Qt::ReturnByValue).toImage();
        }
        return QImage();
    };
    // Finds the title by its English text, so it depends on the language 'en' and on the
    // initialising screen being shown.
    auto titleStyle = [&] {
        for (QLabel *label : window->findChildren<QLabel *>()) {
            if (label->isVisible() && label->text().contains("Initializing"))
                return label->styleSheet();
        }
        return QString();
    };
    // QImage comparison takes the pixel format into account, so both sides are brought to the same
    // one.
    const QImage darkblue = QImage(":/src/darkblue/background.png").convertToFormat(QImage::Format_ARGB32);
    window->setTheme();
    window->checkScreen();
    const QImage orange = background().convertToFormat(QImage::Format_ARGB32);
    // A null image would also differ from darkblue and let the next check pass for nothing.
    ASSERT_FALSE(orange.isNull());
    EXPECT_NE(orange, darkblue);
    const QString orangeText = titleStyle();

    for (const char *unknown : {"purple", "../orange", ""}) {
        makeDatabase(files.webconfigDb, {QString("UPDATE generalSettings SET uiTheme = '%1'").arg(unknown)});
        window->setTheme();
        window->checkScreen();
        EXPECT_EQ(background().convertToFormat(QImage::Format_ARGB32), darkblue) << unknown;
        EXPECT_TRUE(titleStyle().contains("#eeeeec")) << unknown << ": the default theme's light text";
        EXPECT_NE(titleStyle(), orangeText) << unknown;
    }
}
