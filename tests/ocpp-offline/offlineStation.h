// ocpp against a central system that the test stops and starts again, so
// that the station works offline, stores its transaction frames in cache.db
// and replays them once it is back; the stand-in agent plays the vehicle.
#pragma once

#include "transactionStation.h"

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class OfflineStation : public TransactionStation {
protected:
    struct StoredFrame {
        int row;
        std::string uniqueId;
        std::string action;
        nlohmann::json payload;
        std::string text;  // the row as stored
    };

    // With the given keys and MeterValues every few seconds: online, or with
    // the central system stopped before ocpp starts.
    void startStation(std::vector<fixtures::Override> overrides = {}, bool online = true);

    // The rows of cache.db in order; a row that is not a CALL frame fails the test.
    static std::vector<StoredFrame> storedFrames();
    // Waits until that many frames of the action are stored.
    static bool waitForStored(const std::string &action, size_t count,
                              std::chrono::milliseconds timeout = std::chrono::seconds(20));

    // Stops the central system and returns once ocpp saw the link close.
    void goOffline();
    // Starts the central system again, lets `answers` set its answers and
    // returns the record mark from before, once the BootNotification arrived.
    size_t comeBack(const std::function<void()> &answers = {});
    // Waits until the replay emptied the store and passed its last row.
    bool waitForReplayDone(size_t logFrom, std::chrono::milliseconds timeout = std::chrono::seconds(60));

    // The stored frames at the central system: each once (the one with the
    // unique id `sentAgain` twice), in order, with its stored unique id (a
    // StopTransaction with a fresh one) and the central system's transaction
    // id in the frames of a transaction started offline. Returns the calls.
    std::vector<nlohmann::json> expectDelivered(const std::vector<StoredFrame> &stored,
                                                const std::string &sentAgain = "");
    // The store is empty and every state file ocpp keeps parses.
    void expectStoreEmptyAndFilesParse();

    // Offline: plugs in, presents the card (accepted offline) and charges
    // until the StartTransaction is stored.
    void chargeOffline(const std::string &card);
    // The same card again: charging stops ("Local").
    void stopByCard(const std::string &card);

    // SIGKILL, and a new ocpp on the same station files.
    void killOcpp();
    void restartOcpp();
    size_t logMark() const;
    bool waitForLogAfter(const std::string &pattern, size_t fromLine,
                         std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

    harness::CentralSystem::Options centralOptions;
    std::string powerLossRecordText;  // written as powerOffParametersFile1.json before ocpp starts
};
