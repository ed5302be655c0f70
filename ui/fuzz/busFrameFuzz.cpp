// One frame from the message router through the display's bus frame, its
// decoding and the station model; databases in a temporary folder (none
// exist). The model and the listeners live across inputs (a listener opens
// a bus context).
#include <QApplication>
#include <QTemporaryDir>

#include "agentlistener.h"
#include "configlistener.h"
#include "station.h"

// Qt 5.15's JSON parser leaks the first value of a duplicated key when that
// value is an array or an object (corpus: leak-duplicate-key-with-array); the
// fault is the library's, not the display's. The fast unwinder stops inside
// Qt, so the leak is known only by the library it was allocated in; a leaked
// object of the display's own still shows, as its allocation is ours.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libQt5Core.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "ui-fuzz";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    static QTemporaryDir dir;
    static StationFiles files = [] {
        StationFiles f;
        f.agentDb = dir.filePath("agent.db");
        f.webconfigDb = dir.filePath("webconfig.db");
        f.factoryDb = dir.filePath("mfgstore.db");
        f.factoryWebconfigDb = dir.filePath("factory-webconfig.db");
        f.wlanInterface = dir.filePath("wlan0");
        return f;
    }();
    (void)app;
    static Station station(files);
    static AgentListener agent(station);
    static ConfigListener config(QString("inproc://ui-fuzz"));
    static BusFrame frame;
    frame.store(reinterpret_cast<const char *>(data), size);
    agent.handleFrame(frame);
    config.handleFrame(frame);
    return 0;
}
