// Every text of every screen, in every language, fits the label it is shown
// on and the part of it that lies on the 480 px screen: a longer translation
// would be cut at both ends.
#include <QFile>
#include <QFontMetrics>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include "appearance.h"
#include "windowfixture.h"

namespace {

constexpr int screenWidth = 480;

// The widest line of a label's text and the height of its lines, measured in
// the fonts they are drawn with.
QSize textSize(const QLabel *label)
{
    QTextDocument document;
    document.setHtml(label->text());
    QSize size;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        int width = 0, lineHeight = 0;
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment part = fragment.fragment();
            const QFontMetrics metrics(part.charFormat().font());
            width += metrics.horizontalAdvance(part.text());
            lineHeight = std::max(lineHeight, metrics.lineSpacing());
        }
        size = QSize(std::max(size.width(), width), size.height() + lineHeight);
    }
    return size;
}

// The width a centred line may take: the label's, less what lies beyond the
// screen's edge on either side of its centre.
int roomOnScreen(const QLabel *label)
{
    const int centre = label->x() + label->width() / 2;
    return 2 * std::min(centre - std::max(0, label->x()), std::min(screenWidth, label->x() + label->width()) - centre);
}

QString plainText(const QLabel *label)
{
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText().replace('\n', " / ");
}

class TextFit : public Window
{
protected:
    void useLanguage(const QString &code)
    {
        makeDatabase(files.webconfigDb, {QString("UPDATE generalSettings SET displayLanguage = '%1'").arg(code)});
        window->SetLanguage();
    }

    void setVariant(bool withApp, const char *connectorStatus)
    {
        QFile wlan(files.wlanInterface);
        if (withApp)
            wlan.open(QIODevice::WriteOnly);
        else
            wlan.remove();
        QMutexLocker lock(&station->modelMutex);
        station->mobileAppEnabled = withApp;
        station->shadow->smartActivated = withApp;
        station->shadow->status = Enum::keyToValue<Enum::Status>(connectorStatus);
    }

    // Every screen in turn, then what each shows: "screen: text is W px on a label of L px".
    QStringList overflows(const QString &language)
    {
        QStringList found;
        auto check = [&](const char *screen) {
            for (QLabel *label : window->findChildren<QLabel *>()) {
                if (!label->isVisible() || label->text().isEmpty() || !label->pixmap(Qt::ReturnByValue).isNull())
                    continue;
                const QSize size = textSize(label);
                shownTexts << plainText(label);
                if (size.width() > roomOnScreen(label) || size.height() > label->height())
                    found << QString("%1 %2: \"%3\" is %4x%5 px on a label of %6x%7 px, %8 px wide on the screen")
                                 .arg(language, screen, plainText(label))
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(label->width())
                                 .arg(label->height())
                                 .arg(roomOnScreen(label));
            }
        };
        for (bool withApp : {false, true}) {
            for (const char *status : {"Available", "Charging"}) {
                setVariant(withApp, status);
                for (int screen = int(Screen::Initializing); screen <= int(Screen::Reserve); ++screen) {
                    window->showScreen(Screen(screen));
                    check(screenName(Screen(screen)));
                }
                // The screens no station state leads to directly.
                window->RFIDCheckScreen();
                check("RFIDCheckScreen");
                window->RFIDErrorScreen();
                check("RFIDErrorScreen");
                window->OnboardingAmpelloScreen();
                check("OnboardingAmpelloScreen");
                window->OnboardingChargingScreen();
                check("OnboardingChargingScreen");
            }
        }
        return found;
    }

    QStringList shownTexts;
};

} // namespace

TEST_F(TextFit, EveryTranslationFitsItsLabels)
{
    makeDatabase(files.webconfigDb, {"CREATE TABLE generalSettings (id INTEGER, uiTheme TEXT, displayLanguage TEXT, "
                                     "contactInfo TEXT)",
                                     "INSERT INTO generalSettings VALUES (1, 'darkblue', 'en', "
                                     "'Holmak Service +90 212 555 01 23')"});
    QStringList found;
    for (const QString &language : QStringList{"en"} + translatedLanguages()) {
        useLanguage(language);
        found << overflows(language);
    }
    found.removeDuplicates();
    EXPECT_TRUE(found.isEmpty()) << qPrintable(found.join("\n"));
    EXPECT_TRUE(shownTexts.contains("Holmak Service +90 212 555 01 23")) << "the contact text was checked";
}
