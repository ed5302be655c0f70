/*
 * Checks how a setting is read from two SQLite files, which theme and language names are accepted,
 * and which logo files yield an image. The first test builds its databases step by step, and each
 * expectation rests on the files left by the steps before, so they cannot be reordered. A helper
 * records each callback of readSetting, which tells a missing call from a null value.
 */
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include "appearance.h"
#include "settingreader.h"
#include "testdb.h"

namespace {

const char themeQuery[] = "SELECT uiTheme FROM generalSettings WHERE id = 1";

struct Read
{
    QStringList values;  // "<null>" for NULL
};

Read read(const QString &primary, const QString &fallback)
{
    Read r;
    // A null pointer is stored as a marker text, and a second call would show up as a second
    // entry.
    readSetting(primary, fallback, themeQuery, [&](const QString *v) { r.values << (v ? *v : QString("<null>")); });
    return r;
}

} // namespace

TEST(Setting, PrimaryThenFallback)
{
    TestStation dir;
    const QString primary = dir.path("webconfig.db"), fallback = dir.path("mfgstore.db");

    EXPECT_EQ(read(primary, fallback).values, QStringList({"<null>"})) << "neither exists: one call without a row";
    // SQLite's plain open creates a missing file, so these checks hold the reader to leaving none
    // behind.
    EXPECT_FALSE(QFile::exists(primary));
    EXPECT_FALSE(QFile::exists(fallback));

    makeDatabase(fallback, {"CREATE TABLE generalSettings (id INTEGER, uiTheme TEXT)",
                            "INSERT INTO generalSettings VALUES (1, 'orange')"});
    EXPECT_EQ(read(primary, fallback).values, QStringList({"orange"})) << "missing primary";

    makeDatabase(primary, {"CREATE TABLE generalSettings (id INTEGER, displayLanguage TEXT)"});
    EXPECT_EQ(read(primary, fallback).values, QStringList({"orange"})) << "primary lacks the column";

    // The old table must go first, or CREATE TABLE would fail because it already exists.
    QFile::remove(primary);
    makeDatabase(primary, {"CREATE TABLE generalSettings (id INTEGER, uiTheme TEXT)"});
    EXPECT_TRUE(read(primary, fallback).values.isEmpty()) << "no row: no call, no fallback";

    // The fallback still holds 'orange', so this shows that a NULL in the primary counts as an
    // answer.
    makeDatabase(primary, {"INSERT INTO generalSettings VALUES (1, NULL)"});
    EXPECT_EQ(read(primary, fallback).values, QStringList({"<null>"}));
    makeDatabase(primary, {"UPDATE generalSettings SET uiTheme = 'darkblue'"});
    EXPECT_EQ(read(primary, fallback).values, QStringList({"darkblue"}));
}

TEST(Setting, OnlyBuiltInNamesBuildResourcePaths)
{
    EXPECT_TRUE(isKnownTheme("darkblue"));
    EXPECT_TRUE(isKnownTheme("orange"));
    for (const char *bad : {"Orange", "", "../orange", "orange/../../etc", "darkblue "})
        EXPECT_FALSE(isKnownTheme(bad)) << bad;
    EXPECT_TRUE(isKnownLanguage("en"));
    EXPECT_TRUE(isKnownLanguage("de"));
    EXPECT_EQ(translatedLanguages().size(), 16);
    for (const char *bad : {"DE", "de_DE", "", "../de", "xx"})
        EXPECT_FALSE(isKnownLanguage(bad)) << bad;
}

TEST(Logo, RefusesWhatIsNoSmallPicture)
{
    TestStation dir;
    const QString good = dir.path("logo.png");
    ASSERT_TRUE(QImage(80, 60, QImage::Format_ARGB32).save(good));
    EXPECT_EQ(readLogo(good).size(), QSize(80, 60));

    const QString huge = dir.path("huge.png");
    // At 1 bit per pixel, 5000 x 10 is about 6 KB raw, which tests the dimensions rather than the
    // file size.
    QImage big(5000, 10, QImage::Format_Mono);
    big.fill(0);
    ASSERT_TRUE(big.save(huge));
    EXPECT_TRUE(readLogo(huge).isNull());

    const QString junk = dir.path("junk.png");
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    // Closing flushes QFile's buffer; without it readLogo could meet an empty file.
    file.close();
    EXPECT_TRUE(readLogo(junk).isNull());

    const QString heavy = dir.path("heavy.png");
    QFile heavyFile(heavy);
    ASSERT_TRUE(heavyFile.open(QIODevice::WriteOnly));
    heavyFile.write(QByteArray(5 * 1024 * 1024, 'x'));
    heavyFile.close();
    EXPECT_TRUE(readLogo(heavy).isNull());

    EXPECT_TRUE(readLogo(dir.path("missing.png")).isNull());
}
