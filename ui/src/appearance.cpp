/*
 * Decides which theme and language names are accepted, and loads the customer logo behind checks
 * that run from cheap to costly: existence, file size, picture size, then the full decode. A
 * failure in the first three logs a line and gives a null image.
 */
#include "appearance.h"

#include <QFileInfo>
#include <QImageReader>

#include "logging.h"

namespace {

// An uploaded logo must stay a small picture: the logo area is 80x80.
constexpr qint64 maxLogoBytes = 4 * 1024 * 1024;
constexpr int maxLogoSide = 1024;

} // namespace

bool isKnownTheme(const QString &theme)
{
    return theme == QLatin1String("darkblue") || theme == QLatin1String("orange");
}

const QStringList &translatedLanguages()
{
    static const QStringList codes = {"cz", "da", "de", "es", "fi", "fr", "he", "hu",
                                      "it", "nl", "no", "pl", "ro", "sk", "sv", "tr"};
    return codes;
}

bool isKnownLanguage(const QString &code)
{
    // English is accepted separately, since translatedLanguages() does not hold it.
    return code == QLatin1String("en") || translatedLanguages().contains(code);
}

QImage readLogo(const QString &path)
{
    const QFileInfo file(path);
    if (!file.exists()) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "No logo at %s\n", qUtf8Printable(path));
        return QImage();
    }
    if (file.size() > maxLogoBytes) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Logo %s refused: %lld bytes\n", qUtf8Printable(path),
                    static_cast<long long>(file.size()));
        return QImage();
    }
    QImageReader reader(path);
    const QSize size = reader.size();
    // The dimensions are checked before read() decodes the picture, so a small file that would
    // unpack to a huge image stops here. A side of 1024 passes, 1025 does not.
    if (!size.isValid() || size.width() > maxLogoSide || size.height() > maxLogoSide) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Logo %s refused: unreadable or %dx%d\n", qUtf8Printable(path), size.width(),
                    size.height());
        return QImage();
    }
    QImage image;
    if (!reader.read(&image))
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Logo %s unreadable: %s\n", qUtf8Printable(path),
                    qUtf8Printable(reader.errorString()));
    return image;
}
