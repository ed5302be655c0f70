#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cstddef>

// One received bus frame: the text as kept in the listener's receive buffer and what it parses to.
struct BusFrame
{
    static constexpr std::size_t bufferSize = 2048;

    char text[bufferSize];  // NUL-terminated; at most bufferSize - 1 bytes of the frame
    std::size_t frameSize = 0;  // size of the frame as sent
    QJsonDocument document;
    QJsonObject message;  // empty unless the text is a JSON object
    QString type;         // empty unless "type" is a text

    // Keeps the first bufferSize - 1 bytes and parses them.
    void store(const char *data, std::size_t size);
    bool wasCut() const { return frameSize > bufferSize - 1; }
    // True for a cut frame, after logging that it is dropped.
    bool dropIfCut() const;

    // Blocks until a frame arrives on the socket; false when the receive failed.
    bool receive(void *socket);
};

// The program's one ZeroMQ context, made on first use and kept to the end:
// each context runs its own I/O and reaper threads.
void *busContext();
