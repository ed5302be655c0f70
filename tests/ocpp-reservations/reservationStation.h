// A booted station for the reservation tests: the central system reserves and
// cancels, the stand-in agent plays the vehicle and hears the reservation.
#pragma once

#include "transactionStation.h"

#include <chrono>
#include <string>

class ReservationStation : public TransactionStation {
protected:
    // Starts online with no reservation stored, the availability file holding
    // `availability`, and waits until the idle connector was reported.
    void startIdle(const std::string &availability = "1");
    // Stops ocpp and starts it again; waits for the boot and the connector's report.
    void restart();

    // A local time as the station writes its own, seconds from now.
    static std::string expiryIn(long seconds);
    // The status the station answers ReserveNow or CancelReservation with; "" when none.
    std::string reserve(int connectorId, long seconds, const std::string &idTag, int reservationId);
    std::string cancel(int reservationId);

    // Bus messages of this type the agent got from ocpp after frame `from`.
    std::vector<nlohmann::json> busMessages(const std::string &type, size_t from) const;
    // Rows of reservation.db as "connectorId|idTag|reservationId", ';'-joined.
    static std::string storedRows();

private:
    std::string answer(const std::string &action, const nlohmann::json &params);
    void waitForIdleReport(size_t from);
    int calls_ = 0;
};
