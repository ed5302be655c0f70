// MeterValues while charging and the transactionData of StopTransaction: the
// entries each configuration chooses, in their order, for one and three phases.
#include "transactionStation.h"

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

const auto answerTimeout = 10s;
using Entries = std::vector<std::string>;  // "measurand" or "measurand phase"

class MeterValues : public TransactionStation {};

// Reduces sampled values to comparable text and keeps their order, so comparing with a list also
// checks the order. A Voltage value with phase L1 becomes "Voltage L1"; one without a phase keeps
// the bare measurand. The value and context are checked on the way, since they do not appear in
// the result.
Entries entriesOf(const json &sampledValues)
{
    Entries entries;
    for (const json &value : sampledValues) {
        EXPECT_TRUE(value["value"].is_string()) << value.dump();
        EXPECT_EQ(value["context"], "Sample.Periodic") << value.dump();
        std::string entry = value["measurand"];
        if (value.contains("phase"))
            entry += " " + value["phase"].get<std::string>();
        entries.push_back(entry);
    }
    return entries;
}

}  // namespace

TEST_F(MeterValues, EntriesFollowTheConfiguration)
{
    // Sampling every second lets two samples arrive well within the ten-second waits of each row.
    startOnline({{fixtures::Db::Webconfig, "ocppConfigurations", "MeterValueSampleInterval", "1"}});
    // Taken before the limit is sent, so the board command it causes cannot be missed. Waiting for
    // that command makes sure the limit has reached the board before the first row charges.
    size_t commands = station.agent.frameCount();
    smart.sendCurrentLimit(16);
    ASSERT_TRUE(boardCommand(commands, 10, answerTimeout));
    const std::string all =
        "Energy.Active.Import.Register,Voltage,Current.Import,Power.Active.Import,Current.Offered,Power.Offered";
    struct Case {
        const char *name;
        // Chooses the entries but not their order: "all" names Voltage second, yet the first row
        // expects it after Power.Offered. A phase can be part of the name, so "Current.Import.L2"
        // selects a single phase and is reported as "Current.Import L2".
        std::string sampled;
        const char *stopSampled;
        // Decides between one power entry and one for each phase. With "true" the third row
        // expects a bare "Power.Active.Import" in transactionData although the supply has three
        // phases; with "false" the last row expects L1, L2 and L3.
        const char *totalPower;
        int boardPhases;  // the board's 1 is a three-phase supply
        Entries meterValues;
        Entries transactionData;  // empty: no transactionData member
    } cases[] = {
        {"all on three phases", all, "Voltage", "false", 1,
         {"Energy.Active.Import.Register", "Current.Offered", "Power.Offered", "Voltage L1", "Voltage L2",
          "Voltage L3", "Current.Import L1", "Current.Import L2", "Current.Import L3", "Power.Active.Import L1",
          "Power.Active.Import L2", "Power.Active.Import L3"},
         {"Voltage L1", "Voltage L2", "Voltage L3"}},
        {"all on one phase, total power", all, "Power.Offered", "true", 3,
         {"Energy.Active.Import.Register", "Current.Offered", "Power.Offered", "Voltage L1", "Current.Import L1",
          "Power.Active.Import"},
         {"Power.Offered"}},
        {"one phase current on three phases", "Current.Import.L2", "Energy.Active.Import.Register,Power.Active.Import",
         "true", 1, {"Current.Import L2"}, {"Energy.Active.Import.Register", "Power.Active.Import"}},
        {"total power on three phases", "Power.Active.Import", "Power.Active.Import", "false", 1,
         {"Power.Active.Import L1", "Power.Active.Import L2", "Power.Active.Import L3"},
         {"Power.Active.Import L1", "Power.Active.Import L2", "Power.Active.Import L3"}},
    };
    int n = 0;
    // The rows share one station and one run of the program, so each sets all four settings again
    // and relies on nothing left by the row before.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        change("MeterValuesSampledData", c.sampled);
        change("StopTxnSampledData", c.stopSampled);
        change("SendTotalPowerValue", c.totalPower);
        station.agent.setNumberOfPhases(c.boardPhases);
        // A card of its own for each row, METER0 to METER3, tells the transactions apart in the
        // records.
        std::string card = "METER" + std::to_string(n++);
        json start = chargeWith(card);
        ASSERT_FALSE(start.empty());
        // The start call is recorded before its answer, so the id is polled for until it is
        // positive. Without this wait the samples could be compared with an id that is not there
        // yet. On failure the recorded StartTransaction entries are printed to show what was
        // exchanged.
        ASSERT_TRUE(eventually([&] { return answeredTransactionId(start["messageId"]) > 0; }))
            << start.dump() << "\n" << [&] { std::string t; for (auto &r : central.records()) if (r.value("method", "") == "StartTransaction") t += r.dump() + "\n"; return t; }();
        int transactionId = answeredTransactionId(start["messageId"]);
        size_t charging = mark();
        station.agent.sendMeterValues();
        // Two samples after the readings arrived: the second surely carries them.
        ASSERT_TRUE(central.waitForCall("MeterValues", answerTimeout, charging));
        // The new mark lies after the sample just seen, so that one, which may have been built
        // before the readings arrived, cannot be returned again.
        json sample = nextCall("MeterValues", mark());
        EXPECT_EQ(sample["params"]["connectorId"], 1);
        EXPECT_EQ(sample["params"]["transactionId"], transactionId);
        // Checked with an assertion because the lines below read element 0.
        ASSERT_EQ(sample["params"]["meterValue"].size(), 1u);
        EXPECT_EQ(entriesOf(sample["params"]["meterValue"][0]["sampledValue"]), c.meterValues);
        for (const json &value : sample["params"]["meterValue"][0]["sampledValue"])
            EXPECT_EQ(value["location"], "Outlet");
        // Marked before the cable is pulled, so neither the stop nor the later "Available" can
        // slip past the waits.
        size_t ended = mark();
        station.agent.pullCable();
        json stop = nextCall("StopTransaction", ended);
        ASSERT_EQ(stop["params"]["transactionData"].size(), 1u);
        const json &data = stop["params"]["transactionData"][0];
        // The closing sample belongs to the moment of the stop, so both must carry the same time.
        EXPECT_EQ(data["timestamp"], stop["params"]["timestamp"]);
        EXPECT_EQ(entriesOf(data["sampledValue"]), c.transactionData);
        for (const json &value : data["sampledValue"])
            if (value["measurand"] == "Energy.Active.Import.Register") {
                // meterStop is a number and the sampled value is text, so the number is converted
                // before they are compared. Only the third row has energy in its stop
                // configuration and reaches this check.
                EXPECT_EQ(value["value"], std::to_string(stop["params"]["meterStop"].get<int>()));
            }
        // Waits for the connector to be free, so the next row changes the configuration and phases
        // while idle and starts a transaction of its own.
        EXPECT_TRUE(statusNotification(ended, "Available", answerTimeout));
    }
    expectNoValidationFailures();
}
