/*
 * Subscribes to an endpoint and turns two message types into signals: generalUpdate for language
 * and theme, logoUpdate for the logo. Other types are only logged.
 */
#include "configlistener.h"

#include <zmq.h>

#include "logging.h"

ConfigListener::ConfigListener(const QString &endpoint) : endpoint(endpoint) {}

void ConfigListener::run()
{
    void *socket = zmq_socket(busContext(), ZMQ_SUB);
    zmq_connect(socket, qUtf8Printable(endpoint));
    zmq_setsockopt(socket, ZMQ_SUBSCRIBE, "", 0);
    for (;;) {
        if (frame.receive(socket))
            handleFrame(frame);
    }
}

void ConfigListener::handleFrame(const BusFrame &received)
{
    // Logged before the cut check, so a dropped frame still leaves its kept part in the log.
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "RECEIVED: %s\n", received.text);
    if (received.dropIfCut())
        return;
    if (received.type == QLatin1String("generalUpdate")) {
        emit setLanguageSignal();
        emit setThemeSignal();
    } else if (received.type == QLatin1String("logoUpdate")) {
        emit setLogoSignal();
    }
}
