/*
 * Loads the font, the theme images and the translations from the program's Qt resources and checks
 * the properties the screens rely on. Qt reports a missing resource only through a return value or
 * a null image, so without these checks a gap would show up just as a wrong-looking screen.
 */
#include <QCoreApplication>
#include <QFontDatabase>
#include <QImage>
#include <QTranslator>
#include <gtest/gtest.h>

#include "appearance.h"

TEST(Resources, FontIsMuliLight)
{
    // The id is -1 when the font cannot be loaded, and there would be no families to look up.
    const int id = QFontDatabase::addApplicationFont(":/src/Muli-Light.ttf");
    ASSERT_GE(id, 0);
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(id).contains("MuliLight"))
        << qPrintable(QFontDatabase::applicationFontFamilies(id).join(","));
}

TEST(Resources, BothThemesHaveEveryImage)
{
    // Sizes are width and height in pixels. A missing image loads as a null QImage of size 0 x 0,
    // so the size check also proves that the file is there.
    const std::pair<const char *, QSize> images[] = {
        {"background.png", {482, 272}}, {"rectangle.png", {480, 79}}, {"rectangle2.png", {480, 99}},
        {"shape.png", {103, 155}}, {"group.png", {146, 99}}, {"car.png", {223, 86}}, {"card-read.png", {186, 213}},
        {"complete.png", {86, 81}}, {"warning.png", {81, 85}}, {"timer-icon.png", {76, 80}}, {"eco.png", {80, 76}},
        {"reservation.png", {86, 84}}, {"rline.png", {193, 13}}, {"rline2.png", {439, 13}}, {"line.png", {83, 11}},
        {"tline.png", {150, 13}}, {"onboard-bg.png", {482, 272}}, {"onboard-frame.png", {480, 167}},
        {"onboard-circle.png", {150, 150}}, {"onboard-card-read.png", {119, 135}}, {"onboard-card-tap.png", {28, 23}},
        {"onboard-app.png", {65, 126}}, {"onboard-charging.png", {112, 119}}, {"onboard-point.png", {14, 14}},
        {"onboard-point-selected.png", {14, 14}}};
    for (const char *theme : {"darkblue", "orange"}) {
        for (const auto &image : images) {
            const QImage loaded(QString(":/src/%1/%2").arg(theme, image.first));
            EXPECT_EQ(loaded.size(), image.second) << theme << "/" << image.first;
        }
    }
    // The background lies under theme-coloured text: dark for darkblue, light for orange.
    EXPECT_LT(QImage(":/src/darkblue/background.png").pixelColor(240, 136).lightness(), 100);
    // Lightness runs from 0 to 255, and one pixel near the centre stands for the whole picture.
    EXPECT_GT(QImage(":/src/orange/background.png").pixelColor(240, 136).lightness(), 200);
}

TEST(Resources, EveryLanguageTranslates)
{
    for (const QString &code : translatedLanguages()) {
        QTranslator translator;
        ASSERT_TRUE(translator.load(":/translations/UI_" + code + ".qm")) << qPrintable(code);
        // A translator asked directly returns an empty string for an unknown text, whereas
        // QCoreApplication::translate would return the English source and hide the gap.
        const QString power = translator.translate("MainWindow", "Power");
        EXPECT_FALSE(power.isEmpty()) << qPrintable(code);
        EXPECT_FALSE(translator.translate("MainWindow", "Tap your card\nto the reader").isEmpty()) << qPrintable(code);
    }
    QTranslator german;
    ASSERT_TRUE(german.load(":/translations/UI_de.qm"));
    QCoreApplication::installTranslator(&german);
    EXPECT_EQ(QCoreApplication::translate("MainWindow", "Power"), "Leistung");
    // An installed translator applies to the whole application, so it is taken out again before
    // later tests run.
    QCoreApplication::removeTranslator(&german);
    QTranslator none;
    EXPECT_FALSE(none.load(":/translations/UI_en.qm")) << "English is the source language";
}
