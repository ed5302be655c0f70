// SetChargingProfile from the strict central system: by purpose, connector,
// transaction id and rate unit, the answer, what reaches the smart-charging
// service and the current limit MeterValues then offers.
#include "profileStation.h"

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

const auto answerTimeout = 10s;
class SetChargingProfile : public ProfileStation {};

// Periods are (startPeriod, limit) pairs; a transactionId of 0 is left out.
json profileRequest(int connectorId, const std::string &purpose, int transactionId, const std::string &unit,
                    const std::vector<std::pair<int, double>> &periods)
{
    json list = json::array();
    for (const auto &period : periods)
        list.push_back({{"startPeriod", period.first}, {"limit", period.second}});
    json profile = {{"chargingProfileId", 100 + connectorId},
                    {"stackLevel", 0},
                    {"chargingProfilePurpose", purpose},
                    {"chargingProfileKind", "Relative"},
                    {"chargingSchedule", {{"chargingRateUnit", unit}, {"chargingSchedulePeriod", list}}}};
    if (transactionId != 0)
        profile["transactionId"] = transactionId;
    return {{"connectorId", connectorId}, {"csChargingProfiles", profile}};
}

struct Row {
    const char *name;
    int connectorId;
    const char *purpose;
    int transactionId;  // -1: the running one, -2: another one, 0: none
    const char *unit;
    std::vector<std::pair<int, double>> periods;
    const char *status;
    const char *currentOffered;  // afterwards, while charging; nullptr: not charging
};

}  // namespace

TEST_F(SetChargingProfile, PurposeConnectorTransactionAndUnit)
{
    startOnline({{fixtures::Db::Webconfig, "ocppConfigurations", "MeterValueSampleInterval", "1"},
                 {fixtures::Db::Webconfig, "ocppConfigurations", "MeterValuesSampledData",
                  "Current.Offered,Power.Offered"}});
    // What reaches the service is recorded; its own limits would hide the station's.
    smart.setAnswering(false);
    const Row idle[] = {
        {"no transaction runs", 1, "TxProfile", 1, "A", {{0, 30}}, "Rejected", nullptr},
        {"default for the own connector", 1, "TxDefaultProfile", 0, "A", {{0, 20}}, "Accepted", nullptr},
        {"default for a connector the station lacks", 2, "TxDefaultProfile", 0, "A", {{0, 30}}, "Rejected", nullptr},
        {"station maximum for a connector", 1, "ChargePointMaxProfile", 0, "A", {{0, 30}}, "Rejected", nullptr},
    };
    const Row charging[] = {
        {"the running transaction", 1, "TxProfile", -1, "A", {{0, 18}}, "Accepted", "18"},
        {"another transaction", 1, "TxProfile", -2, "A", {{0, 30}}, "Rejected", "18"},
        {"without a transaction id", 1, "TxProfile", 0, "A", {{0, 30}}, "Rejected", "18"},
        {"the running transaction on another connector", 2, "TxProfile", -1, "A", {{0, 30}}, "Rejected", "18"},
        // 11000 W is no current: cut to three characters it would read as 110 A.
        {"the running transaction in W", 0, "TxProfile", -1, "W", {{0, 11000}}, "Accepted", "18"},
        {"default, the last period's limit", 0, "TxDefaultProfile", 0, "A", {{0, 10}, {900, 22}}, "Accepted", "22"},
        {"station maximum in whole amperes", 0, "ChargePointMaxProfile", 0, "A", {{0, 14.5}}, "Accepted", "14"},
    };
    std::vector<json> accepted;
    int n = 0;
    auto send = [&](const Row &row, int running) {
        SCOPED_TRACE(row.name);
        int transactionId = row.transactionId == -1 ? running : row.transactionId == -2 ? running + 1 : row.transactionId;
        json request = profileRequest(row.connectorId, row.purpose, transactionId, row.unit, row.periods);
        size_t from = mark();
        json result = answer("SetChargingProfile", request, "profile-" + std::to_string(n++));
        EXPECT_EQ(result, json({{"status", row.status}}));
        if (std::string(row.status) == "Accepted")
            accepted.push_back(request);
        if (row.currentOffered) {
            EXPECT_EQ(currentOffered(from), row.currentOffered);
        }
    };
    for (const Row &row : idle)
        send(row, 0);
    // The default profile's 20 A hold for the transaction that starts next.
    json start = chargeWith("PROFILE1");
    ASSERT_FALSE(start.empty());
    ASSERT_TRUE(eventually([&] { return answeredTransactionId(start["messageId"]) > 0; }));
    int running = answeredTransactionId(start["messageId"]);
    EXPECT_EQ(currentOffered(mark()), "20");
    for (const Row &row : charging)
        send(row, running);

    // Only the accepted profiles reached the service, whole and in order.
    ASSERT_TRUE(waitForServiceMessages("SetChargingProfileMessage", accepted.size()));
    EXPECT_EQ(serviceMessages("SetChargingProfileMessage"), accepted);
    expectNoValidationFailures();
}
