#include <QApplication>
#include <QStyleFactory>
#include <cstdlib>
#include <cstring>

#include "logging.h"
#include "mainwindow.h"
#include "station.h"

namespace {

constexpr int screenWidth = 480;
constexpr int screenHeight = 272;

// The platform Qt will load: the -platform argument, else QT_QPA_PLATFORM,
// else xcb when an X display is named (Qt's default on a desktop).
bool platformIsXcb(int argc, char *argv[])
{
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; i++)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            platform = argv[i + 1];
    if (!platform || !*platform)
        return std::getenv("DISPLAY") != nullptr;
    return std::strncmp(platform, "xcb", 3) == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    logInit("/var/log/ui", 5);
    // The screens draw no OpenGL: without this the xcb plugin loads the whole
    // GL stack for its GL integration.
    if (platformIsXcb(argc, argv))
        setenv("QT_XCB_GL_INTEGRATION", "none", 0);
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Windows"));
    Station *station = new Station;  // lives as long as the process
    MainWindow *window = new MainWindow(*station);
    window->setWindowTitle("NQX36-UI");
    window->showFullScreen();
    window->setGeometry(0, 0, screenWidth, screenHeight);
    window->setFixedSize(screenWidth, screenHeight);
    return app.exec();
}
