#include <QApplication>
#include <gtest/gtest.h>

// Qt's offscreen platform plugin leaves its screen behind at exit (sanitizer builds).
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n";
}

// A QApplication (offscreen) for the tests that need fonts, pixmaps or translators.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
