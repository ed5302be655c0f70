// Theme, language, logo and fonts of the main window.
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>

#include "appearance.h"
#include "logging.h"
#include "mainwindow.h"
#include "settingreader.h"
#include "station.h"

namespace {

const char defaultTheme[] = "darkblue";
const char lightTextStyle[] = "color:#eeeeec;qproperty-alignment: AlignCenter;";
const char darkTextStyle[] = "color:#595a5b;qproperty-alignment: AlignCenter;";
constexpr int boldWeight = 75;

} // namespace

void MainWindow::setTheme()
{
    // readSetting makes no call when the query finds no row, so the name needs a value first.
    theme = defaultTheme;
    readSetting(station.files.webconfigDb, station.files.factoryDb, "SELECT uiTheme FROM generalSettings WHERE id = 1",
                [this](const QString *value) { applyTheme(value); });
}

void MainWindow::applyTheme(const QString *themeName)
{
    theme = themeName ? *themeName : QString(defaultTheme);
    // Only the built-in theme names may form a resource path; any other name
    // gets the default theme, so the driver still sees a readable screen.
    if (!isKnownTheme(theme)) {
        // The name comes from a database, so the log takes at most 64 bytes of it.
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "Unknown theme: %.64s\n", qUtf8Printable(theme));
        theme = defaultTheme;
    }
    // Each pair holds an image's file name and its label; the path is, for example,
    // :/src/darkblue/ plus that name.
    for (const auto &image : themeImages)
        image.second->setPixmap(QPixmap(":/src/" + theme + "/" + image.first));
    rectangleLabel->lower();
    // Lowered last, so the background ends up beneath the rectangle.
    backgroundLabel->lower();
    loadLogo();
    progressBar->setTextVisible(false);

    const char *themeTextStyle = theme == QLatin1String("orange") ? darkTextStyle : lightTextStyle;
    for (QLabel *label : {titleLabel, subtitleLabel, contactLabel})
        label->setStyleSheet(themeTextStyle);
    // Onboarding text is dark and the values below are light in every theme; just the three labels
    // above follow it.
    onboardingTextLabel->setStyleSheet(darkTextStyle);
    progressBar->setStyleSheet("background-color: white");
    for (QLabel *label : {powerCaptionLabel, powerValueLabel, energyCaptionLabel, energyValueLabel, durationCaptionLabel,
                          durationValueLabel, infoCaptionLabel, infoValueLabel, finishDurationCaptionLabel,
                          finishDurationValueLabel, summaryEnergyValueLabel, summaryEnergyCaptionLabel})
        label->setStyleSheet(lightTextStyle);
    logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "Loaded theme: %s\n", qUtf8Printable(theme));
}

void MainWindow::SetLanguage()
{
    readSetting(station.files.webconfigDb, station.files.factoryWebconfigDb,
                "SELECT displayLanguage FROM generalSettings WHERE id = 1",
                [this](const QString *value) { applyLanguage(value); });
}

void MainWindow::applyLanguage(const QString *value)
{
    const QString code = value ? *value : QString("en");
    logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "Set language to %.64s\n", qUtf8Printable(code));
    // One translator object serves all languages, so it is taken out while its contents change.
    QApplication::removeTranslator(&translator);
    // Only a known code may form a resource path; any other gets the English texts.
    if (!isKnownLanguage(code) || !translator.load(":/translations/UI_" + code + ".qm"))
        translator.load(QString());
    // With nothing loaded, tr() returns the source texts.
    QApplication::installTranslator(&translator);
    // Texts are translated while a screen is built, so the screen is checked only after the new
    // translator is in place.
    checkScreen();
}

void MainWindow::loadLogo()
{
    // The station's own logo goes before the factory one; existence alone decides.
    const QString path = QFile::exists(station.files.logo) ? station.files.logo : station.files.factoryLogo;
    logoPixmap = QPixmap::fromImage(readLogo(path));
    // Anchored to the top right corner, so a logo of another size stays there.
    logoLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    logoLabel->setPixmap(logoPixmap);
}

// Must run before texts are applied: each style writes its font into the label's HTML at that
// moment, so labels already filled keep the old one.
void MainWindow::loadFonts()
{
    // A failure is only logged; Qt then picks a substitute for the missing family.
    if (QFontDatabase::addApplicationFont(":/src/Muli-Light.ttf") < 0)
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Can't load font %s\n", ":/src/Muli-Light.ttf");
    QFont title("MuliLight", 18, boldWeight);
    QFont subtitle("MuliLight", 18);
    QFont value("MuliLight", 16);
    QFont caption("MuliLight", 16, boldWeight);
    titleStyle.setFont(title);
    subtitleStyle.setFont(subtitle);
    valueStyle.setFont(value);
    captionStyle.setFont(caption);
}
