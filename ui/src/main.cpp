#include <QApplication>
#include <QStyleFactory>

#include "logging.h"
#include "mainwindow.h"
#include "station.h"

namespace {

constexpr int screenWidth = 480;
constexpr int screenHeight = 272;

} // namespace

int main(int argc, char *argv[])
{
    logInit("/var/log/ui", 5);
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
