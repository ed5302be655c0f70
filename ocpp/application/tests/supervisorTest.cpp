// The one-second tick and the supervisor's boot, ping, Heartbeat and
// escalation steps, second by second with the sleep seam faked.
#include "testStation.h"

#include "authorize.h"
#include "bootNotification.h"
#include "heartbeat.h"
#include "config/configStore.h"
#include "supervision/heartbeatMeterTick.h"
#include "config/ocppMode.h"
#include "stores/offlineQueueState.h"
#include "records/records.h"
#include "records/transactionRecord.h"
#include "startTransaction.h"
#include "stateFiles/powerOffRecordFile.h"
#include "stateFiles/stateFile.h"
#include "stopTransaction.h"
#include "link/senderRingBuffer.h"
#include "supervision/supervisor.h"
#include "testSupport.h"
#include "link/webSocketLinkState.h"
#include "startup/layerHooks.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

using Seconds = std::vector<int>;

void setNumber(ConfigKey key, int value)
{
    setConfigValue(key, std::to_string(value));
}

// The actions of the CALLs queued since the last call.
std::vector<std::string> actionsQueued()
{
    std::vector<std::string> actions;
    // A CALL is an array of type, unique id, action and payload, so the action is element 2. An
    // answer has an object there and the string conversion would throw, so tests that expect
    // answers parse the frames themselves.
    for (const OutgoingFrame &frame : drainSenderRing())
        actions.push_back(json::parse(frame.text)[2].get<std::string>());
    return actions;
}

// The seconds, from 1 to last, in which step() reported something.
Seconds secondsWhen(int last, const std::function<bool()> &step)
{
    Seconds seconds;
    // One call of step() is one simulated second; no real time passes. step() runs in each second,
    // also after it has reported, so a closure that must stop at some point has to check that
    // itself.
    for (int second = 1; second <= last; second++)
        if (step())
            seconds.push_back(second);
    return seconds;
}

bool queued(const std::vector<std::string> &actions, const char *action)
{
    return std::find(actions.begin(), actions.end(), action) != actions.end();
}

// The central system's answer to the BootNotification.
void answerBoot(const char *status, int interval)
{
    json answer = {{"status", status}, {"interval", interval}};
    parseBootNotificationResponse(answer.dump().c_str());
}

bool sessionClosed()
{
    // All three fields have to agree. A link that is merely down has ws_established at 0 but no
    // stop request, and doesn't count as closed.
    return webSocketLinkState.stopRequest == 1 && webSocketLinkState.ws_established == 0 &&
           webSocketLinkState.connectionStatus == 0;
}

class Supervisor : public StationTree {
protected:
    void SetUp() override
    {
        StationTree::SetUp();
        createWebconfigDb();
        // Kept apart from SetUp so that a table-driven test can return to the same state before
        // each of its cases.
        fresh();
    }

    // An established link, nothing sent yet, no pings.
    void fresh()
    {
        // Runs before the assignments below, so that their values hold whatever the reset leaves
        // in the records.
        resetRecords(1);
        installFakeSeams();
        captureRoutingFrames();
        initializeSenderRingBuffer();
        setNumber(ConfigKey::HeartbeatInterval, 60);
        setNumber(ConfigKey::MeterValueSampleInterval, 60);
        // With interval 0 the ping supervision neither counts idle seconds nor closes the session
        // over missing pongs, which keeps it out of the timings of the other tests.
        setNumber(ConfigKey::WebSocketPingInterval, 0);
        setConfigText(ConfigKey::BootNotificationAfterConnectionLoss, "true");
        // The stored text and the working copy are set in separate steps; a test that changes a
        // text setting for the supervisor does both.
        setWorkingCopyFromText(ConfigKey::BootNotificationAfterConnectionLoss);
        webSocketLinkState.ws_established = 1;
        connectorState.availabilityReported = 1;  // the boot's Available for connector 0 went out
        // Replay finished and no replayed start waiting: either one in the other state holds back
        // the MeterValues of a running transaction.
        offlineQueueState.replayIdle = 1;
        offlineQueueState.replayedStartAwaitingAnswer = 0;
    }

    // An accepted boot, as the answer leaves it.
    void booted()
    {
        // Set directly instead of through bootNotificationRequest and answerBoot, so no
        // BootNotification is left in the ring and HeartbeatInterval keeps its value, which an
        // answer would overwrite.
        bootHeartbeatState.bootAccepted = 1;
        webSocketLinkState.connectionStatus = 1;
    }
};

}  // namespace

// The timer comes due on the call that reaches the interval and then starts over: interval 3 gives
// 3, 6 and 9, while 11 gives nothing within ten seconds.
TEST_F(Supervisor, HeartbeatComesDueEveryInterval)
{
    struct Case {
        int interval;
        Seconds due;
    } cases[] = {{3, {3, 6, 9}}, {1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {10, {10}}, {11, {}}};
    for (const Case &c : cases) {
        fresh();
        setNumber(ConfigKey::HeartbeatInterval, c.interval);
        Seconds due = secondsWhen(10, [] {
            markHeartbeatDue();
            bool marked = bootHeartbeatState.heartbeatDue;
            // The supervisor, which isn't run here, would consume the flag. Left set, it would
            // make each later second look due.
            bootHeartbeatState.heartbeatDue = 0;
            return marked;
        });
        EXPECT_EQ(due, c.due) << "interval " << c.interval;
    }
}

// Two states let samples come due: pilotState 5, or a low current limit (3 here, where 16 doesn't
// count) while authorize_flag is set. An unfinished replay, a replayed start still without its
// answer, or interval 0 suppresses them. Over twelve seconds an interval of 4 gives 4, 8 and 12,
// and an interval of 5 gives 5 and 10.
TEST_F(Supervisor, MeterValuesComeDueOnlyWhileCharging)
{
    struct Case {
        const char *name;
        int limit, authorized, pilot, transactionId, replayIdle, replayedStartWaits, interval;
        Seconds due;
    } cases[] = {
        {"low limit while authorised", 3, 1, 2, -1, 1, 0, 5, {5, 10}},
        {"charging in a transaction", 16, 0, 5, 7, 0, 0, 4, {}},  // counted, held back by the replay
        {"charging in a transaction, replay idle", 16, 0, 5, 7, 1, 0, 4, {4, 8, 12}},
        {"charging without a transaction, replay idle", 16, 0, 5, 0, 1, 0, 6, {6, 12}},
        {"replayed start awaits its answer", 16, 0, 5, 7, 1, 1, 4, {}},
        {"sample interval 0", 16, 0, 5, 7, 1, 0, 0, {}},
        {"plugged, not charging", 16, 1, 2, 7, 1, 0, 4, {}},
        {"low limit, not authorised", 0, 0, 2, 7, 1, 0, 4, {}},
    };
    for (const Case &c : cases) {
        fresh();
        setNumber(ConfigKey::MeterValueSampleInterval, c.interval);
        connectorState.charging_profile_current_limit = c.limit;
        connectorState.pilotState = c.pilot;
        transactionState.authorize_flag = c.authorized;
        transactionState.starttransaction_transactionId = c.transactionId;
        offlineQueueState.replayIdle = c.replayIdle;
        offlineQueueState.replayedStartAwaitingAnswer = c.replayedStartWaits;
        Seconds due = secondsWhen(12, [] {
            markMeterValuesDue();
            bool marked = bootHeartbeatState.meterValuesDue;
            // Cleared by hand for the same reason as the Heartbeat flag: one marking must be
            // reported once.
            bootHeartbeatState.meterValuesDue = 0;
            return marked;
        });
        EXPECT_EQ(due, c.due) << c.name;
    }
    // Not charging: the timer stands still.
    EXPECT_EQ(bootHeartbeatState.meterTimer, 0);
}

// The first send happens before second 1, and the wait of 31 seconds then expires at 31, 62, 93,
// 124 and 155, each time causing a resend. The sixth expiry raises the count to 6 and closes the
// session instead of sending. At the same pace that falls at 186, inside the window of 200
// seconds.
TEST_F(Supervisor, UnansweredBootIsResentEvery31SecondsFiveTimesThenTheSessionCloses)
{
    bootNotificationRequest();
    ASSERT_EQ(actionsQueued(), std::vector<std::string>{"BootNotification"});
    Seconds resent = secondsWhen(200, [] {
        // After the close no more steps are run, so the counters and the recorded sleeps checked
        // below are those of the close itself.
        if (sessionClosed())
            return false;
        supervisorStep();
        std::vector<std::string> actions = actionsQueued();
        // While the boot is unanswered, a lone BootNotification is the one thing that may be
        // queued in a second; a Heartbeat or a second copy fails here.
        EXPECT_TRUE(actions.empty() || actions == std::vector<std::string>{"BootNotification"});
        return !actions.empty();
    });
    EXPECT_EQ(resent, (Seconds{31, 62, 93, 124, 155}));
    EXPECT_TRUE(sessionClosed());
    EXPECT_EQ(bootHeartbeatState.bootAwaitingAnswer, 0);
    EXPECT_EQ(bootHeartbeatState.bootResendCount, 6);
    EXPECT_EQ(sleepsTaken, std::vector<unsigned int>{5});  // the close waits once
}

TEST_F(Supervisor, AnsweredBootIsNotResent)
{
    bootNotificationRequest();
    actionsQueued();
    // Twenty seconds stay below the 31 of the first resend, so the answer arrives while the wait
    // is running. The 100 seconds that follow would show a resend if the answer had left the timer
    // going.
    for (int second = 1; second <= 20; second++)
        supervisorStep();
    answerBoot("Accepted", 60);
    EXPECT_EQ(secondsWhen(100, [] {
        supervisorStep();
        return queued(actionsQueued(), "BootNotification");
    }),
              Seconds{});
    EXPECT_EQ(bootHeartbeatState.bootResendCount, 0);
}

// The boot is repeated one second after the answer's interval has passed. Pending with 3 is sent
// at 4, answered at once, and sent again at 8; Rejected with 5 is sent at 6, and its next turn at
// 12 lies outside the ten seconds. With the link down nothing is sent, and an accepted boot isn't
// repeated.
TEST_F(Supervisor, PendingOrRejectedBootIsSentAgainAfterTheInterval)
{
    struct Case {
        const char *name;
        const char *status;
        int interval, established;
        Seconds sent;
    } cases[] = {
        {"pending", "Pending", 3, 1, {4, 8}},
        {"rejected", "Rejected", 5, 1, {6}},
        {"pending, link down", "Pending", 3, 0, {}},
        {"accepted", "Accepted", 3, 1, {}},
    };
    for (const Case &c : cases) {
        fresh();
        webSocketLinkState.ws_established = c.established;
        bootNotificationRequest();
        // Drops the first BootNotification, which would otherwise be counted as a send in second
        // 1.
        actionsQueued();
        // The answer's interval becomes HeartbeatInterval; each resend is answered alike.
        answerBoot(c.status, c.interval);
        EXPECT_EQ(configWorkingCopy(ConfigKey::HeartbeatInterval), c.interval) << c.name;
        Seconds sent = secondsWhen(10, [&c] {
            supervisorStep();
            bool boot = queued(actionsQueued(), "BootNotification");
            // Answering in the same second starts the next wait from here; without it the second
            // resend would depend on the 31-second wait for an unanswered boot.
            if (boot)
                answerBoot(c.status, c.interval);
            return boot;
        });
        EXPECT_EQ(sent, c.sent) << c.name;
    }
}

// A send counts as a failure until it is answered, and the third in a row closes the session in
// the same second. With interval 60 the sends fall at 60, at 91 (the resend, 31 seconds later) and
// at 120, when the next regular Heartbeat comes due before a second resend would. With interval
// 100 both later sends are resends, at 131 and 162.
TEST_F(Supervisor, HeartbeatIsSentWhenDueAndResentUntilTheSessionCloses)
{
    struct Case {
        const char *name;
        int interval;
        bool answered;
        int seconds;
        Seconds sent;
        int closedAt;  // 0: open to the end
    } cases[] = {
        {"answered at 60 s", 60, true, 190, {60, 120, 180}, 0},
        {"answered at 3 s", 3, true, 13, {3, 6, 9, 12}, 0},
        // Resent 31 s after each send; the third send without answer closes.
        {"unanswered at 100 s", 100, false, 200, {100, 131, 162}, 162},
        // The next due Heartbeat counts as a send too.
        {"unanswered at 60 s", 60, false, 200, {60, 91, 120}, 120},
        {"interval 0", 0, true, 100, {}, 0},
    };
    for (const Case &c : cases) {
        fresh();
        booted();
        setNumber(ConfigKey::HeartbeatInterval, c.interval);
        int second = 0, closedAt = 0;
        Seconds sent = secondsWhen(c.seconds, [&] {
            // Mirrors the loop in secondsWhen, which doesn't pass the current second to the step.
            second++;
            if (closedAt)
                return false;
            // The tick comes first: it marks the Heartbeat due and the supervisor sends it in the
            // same second. In the other order a Heartbeat due at 60 would go out at 61.
            heartbeatMeterStep();
            supervisorStep();
            std::vector<std::string> actions = actionsQueued();
            if (!actions.empty() && c.answered)
                parseHeartbeatResponse("{}");
            if (sessionClosed())
                closedAt = second;
            // Compares the whole list, so a second in which a regular Heartbeat and a resend were
            // both queued would not be reported as a send.
            return actions == std::vector<std::string>{"Heartbeat"};
        });
        EXPECT_EQ(sent, c.sent) << c.name;
        EXPECT_EQ(closedAt, c.closedAt) << c.name;
        if (c.closedAt) {
            // The close also clears the wait and the failure count, so the next session doesn't
            // start with failures from this one.
            EXPECT_EQ(bootHeartbeatState.heartbeatAwaitingAnswer, 0) << c.name;
            EXPECT_EQ(bootHeartbeatState.heartbeatFailures, 0) << c.name;
        }
    }
}

TEST_F(Supervisor, AnsweredHeartbeatClearsTheFailures)
{
    booted();
    // Marks the Heartbeat due without running the timer, so the first step sends it.
    bootHeartbeatState.heartbeatDue = 1;
    supervisorStep();
    EXPECT_EQ(actionsQueued(), std::vector<std::string>{"Heartbeat"});
    // The count goes up at the send, not when the wait expires: 1 here means one Heartbeat without
    // an answer so far, and the answer sets it back to 0.
    EXPECT_EQ(bootHeartbeatState.heartbeatFailures, 1);
    EXPECT_EQ(bootHeartbeatState.heartbeatAwaitingAnswer, 1);
    parseHeartbeatResponse("{}");
    EXPECT_EQ(bootHeartbeatState.heartbeatFailures, 0);
    EXPECT_EQ(bootHeartbeatState.heartbeatAwaitingAnswer, 0);
    // No resend after an answer.
    EXPECT_EQ(secondsWhen(40, [] {
        supervisorStep();
        return !actionsQueued().empty();
    }),
              Seconds{});
}

// While the link is down the timer stays at 0 instead of running on. The 100 seconds exceed the
// interval of 60 set by the fixture, so a running timer would have come due on the way.
TEST_F(Supervisor, LinkDownHoldsTheHeartbeatTimer)
{
    booted();
    webSocketLinkState.ws_established = 0;
    for (int second = 1; second <= 100; second++) {
        heartbeatMeterStep();
        supervisorStep();
        bootHeartbeatState.heartbeatDue = 0;
    }
    EXPECT_EQ(bootHeartbeatState.heartbeatTimer, 0);
    EXPECT_TRUE(actionsQueued().empty());
}

// With interval 3 the idle count goes 1, 2, 3, and the fourth step pings and returns it to 0; the
// case with five steps therefore ends at 1. One missing pong changes nothing, while two close the
// session on the next step and set the misses back to 0. Interval 0 switches all of this off, even
// with two misses on record.
TEST_F(Supervisor, PingIdleCountAndMissingPongs)
{
    struct Case {
        const char *name;
        int interval, pongMisses, steps;
        int idleAfter;
        bool closed;
    } cases[] = {
        {"no pings with interval 0", 0, 2, 10, 0, false},
        {"idle seconds counted", 3, 0, 3, 3, false},
        {"the ping clears the idle count", 3, 0, 4, 0, false},
        {"one pong missing is tolerated", 3, 1, 5, 1, false},
        {"two pongs missing close the session", 3, 2, 1, 1, true},
    };
    for (const Case &c : cases) {
        fresh();
        setNumber(ConfigKey::WebSocketPingInterval, c.interval);
        webSocketLinkState.pongMisses = c.pongMisses;
        for (int step = 0; step < c.steps; step++)
            superviseWebSocketPing();
        EXPECT_EQ(webSocketLinkState.pingIdleSeconds, c.idleAfter) << c.name;
        EXPECT_EQ(sessionClosed(), c.closed) << c.name;
        EXPECT_EQ(webSocketLinkState.pongMisses, c.closed ? 0 : c.pongMisses) << c.name;
    }
}

// Five notices come 305 seconds apart, five 605 apart, five 1205 apart, and from the sixteenth on
// the gap is 3605. The test covers 1525 + 3025 + 6025 + 3605 = 14180 simulated seconds, and
// cellularResetCount goes up by one with each notice.
TEST_F(Supervisor, LongDisconnectionEscalatesInStages)
{
    webSocketLinkState.ws_established = 0;
    webSocketLinkState.connectedNoticeGate = 0;  // ocppConnected was announced
    Seconds gaps;
    int last = 0;
    std::vector<std::string> notices;
    // Ends on the number of notices, not on a number of seconds, since the gaps are what is being
    // measured.
    for (int second = 1; gaps.size() < 16; second++) {
        superviseDisconnection();
        std::vector<std::string> frames = takeRoutingFrames();
        if (frames.empty())
            continue;
        notices.push_back(json::parse(frames[0])["type"]);
        // Measured from the previous notice, because the offline seconds start again from 0 each
        // time.
        gaps.push_back(second - last);
        last = second;
    }
    EXPECT_EQ(gaps, (Seconds{305, 305, 305, 305, 305, 605, 605, 605, 605, 605, 1205, 1205, 1205, 1205, 1205, 3605}));
    EXPECT_EQ(notices, std::vector<std::string>(16, "ocppDisconnected"));
    EXPECT_EQ(webSocketLinkState.cellularResetCount, 16);
}

// The count before the notice selects the stage: below 5 waits 305 seconds, 5 waits 605, 14 still
// waits 1205 and 15 waits 3605. At 64999 the next step would give 65000, and the count returns to
// 0 instead, which puts the station back in the first stage.
TEST_F(Supervisor, EscalationStageByNoticeCount)
{
    struct Case {
        const char *name;
        int count, established, ocppEnabled, gate;
        int notifiedAt;  // 0: nothing within 4000 s
        int countAfter;
        bool notice;
    } cases[] = {
        {"fifth notice of the first stage", 4, 0, 1, 0, 305, 5, true},
        {"second stage", 5, 0, 1, 0, 605, 6, true},
        {"third stage", 14, 0, 1, 0, 1205, 15, true},
        {"last stage", 15, 0, 1, 0, 3605, 16, true},
        {"the count starts again", 64999, 0, 1, 0, 3605, 0, true},
        // The gate is opened before each notice: a station that never connected hears the first one too.
        {"never connected", 0, 0, 1, 1, 305, 1, true},
        {"established", 0, 1, 1, 0, 0, 0, false},
        {"ocpp disabled", 0, 0, 0, 0, 0, 0, false},
    };
    for (const Case &c : cases) {
        fresh();
        ocpp_enabled_flag = c.ocppEnabled;
        webSocketLinkState.ws_established = c.established;
        webSocketLinkState.cellularResetCount = c.count;
        webSocketLinkState.connectedNoticeGate = c.gate;
        int notifiedAt = 0;
        std::vector<std::string> frames;
        // The limit of 4000 lies above the longest stage of 3605 seconds, so a case without a
        // change really has no notice due.
        for (int second = 1; second <= 4000 && !notifiedAt; second++) {
            superviseDisconnection();
            // The time is taken from the count and the frames are looked at separately below, so a
            // count that moves without a notice is noticed too.
            if (webSocketLinkState.cellularResetCount != c.count)
                notifiedAt = second;
        }
        // Drained once after the whole wait: a size of 1 also shows that no earlier second sent a
        // notice.
        frames = takeRoutingFrames();
        EXPECT_EQ(notifiedAt, c.notifiedAt) << c.name;
        // Without a notice the count has to stay as it was set.
        EXPECT_EQ(webSocketLinkState.cellularResetCount, c.notifiedAt ? c.countAfter : c.count) << c.name;
        EXPECT_EQ(frames.size(), c.notice ? 1u : 0u) << c.name;
        if (c.notifiedAt) {
            EXPECT_EQ(webSocketLinkState.offlineSeconds, 0) << c.name;
            EXPECT_EQ(webSocketLinkState.connectedNoticeGate, 0) << c.name;
        }
    }
}

namespace {

// The frames of this action queued since the last drain.
std::vector<json> framesOf(const std::vector<OutgoingFrame> &frames, const char *action)
{
    std::vector<json> found;
    for (const OutgoingFrame &frame : frames) {
        json parsed = json::parse(frame.text);
        // Type 2 marks a CALL. Answers have no action, their third element being the payload, so
        // they are filtered out by the type first. Works on frames already drained, which lets a
        // caller keep the rest of the batch.
        if (parsed[0] == 2 && parsed[2] == action)
            found.push_back(parsed);
    }
    return found;
}

std::vector<std::string> agentCommands()
{
    std::vector<std::string> commands;
    // Empties the routing queue: frames of other types are dropped here, so a test that needs
    // those as well has to take the frames itself.
    for (const std::string &frame : takeRoutingFrames()) {
        json message = json::parse(frame);
        if (message.value("type", "") == "agentCommand")
            commands.push_back(message["data"].value("command", ""));
    }
    return commands;
}

// A transaction the central system has given an id.
void transactionRunning(int transactionId)
{
    transactionState.transactionStarted = 1;
    // May be -1, which the tests use for a transaction that has no id yet.
    transactionState.starttransaction_transactionId = transactionId;
    transactionState.authorize_flag = 1;
    copyText(transactionState.cardIdTag, "CARD1");
    connectorState.pilotState = 5;
}

std::string recordPath()
{
    return powerOffRecordPath();
}

}  // namespace

// The wait grows with the number of sends: 30 x 1 seconds after the first and 30 x 2 after the
// second, giving 1, 31 and 91. When the last permitted attempt goes out, charging is stopped in
// that same second, so a single attempt sends and stops at 1. An answer at 40 prevents both the
// third send and the stop.
TEST_F(Supervisor, StartTransactionIsResentWithItsIdThenChargingStops)
{
    connectLayers();  // the charging stop goes through the registered stopper
    struct Case {
        const char *name;
        int attempts, interval;
        int answeredAt;  // 0: never
        Seconds sent;
        Seconds stopped;  // the stop command on the smart-charging link
    } cases[] = {
        {"three attempts, 30 s apart", 3, 30, 0, {1, 31, 91}, {91}},
        {"answered after the first resend", 3, 30, 40, {1, 31}, {}},
        {"one attempt", 1, 30, 0, {1}, {1}},
    };
    for (const Case &c : cases) {
        fresh();
        booted();
        captureSmartFrames();
        setNumber(ConfigKey::TransactionMessageAttempts, c.attempts);
        setNumber(ConfigKey::TransactionMessageRetryInterval, c.interval);
        copyText(transactionState.cardIdTag, "CARD1");
        meterReadings.totalEnergy = 1500;
        transactionState.stopReason[STOP_OTHER] = 1;  // left from an earlier stop
        // This flag alone asks for the StartTransaction; the first supervisor step picks it up and
        // sends it in second 1.
        transactionState.startTransactionPending = 1;
        transactionState.authorize_flag = 1;  // the session goes on: no stop step
        connectorState.pilotState = 5;
        std::string uniqueId;
        Seconds frames, stops;
        for (int second = 1; second <= 120; second++) {
            // The answer is handled before the step of its second, so that step already sees the
            // transaction accepted.
            if (second == c.answeredAt)
                parseStartTransactionResponse("{\"idTagInfo\":{\"status\":\"Accepted\"},\"transactionId\":9}");
            supervisorStep();
            std::vector<json> starts = framesOf(drainSenderRing(), "StartTransaction");
            if (!starts.empty()) {
                frames.push_back(second);
                ASSERT_EQ(starts.size(), 1u) << c.name;
                // The first frame fixes the unique id and has its payload checked; later frames
                // are compared with that id, by which the central system can recognise a repeat.
                if (uniqueId.empty()) {
                    uniqueId = starts[0][1];
                    EXPECT_EQ(starts[0][3]["idTag"], "CARD1") << c.name;
                    EXPECT_EQ(starts[0][3]["meterStart"], 1500) << c.name;
                    EXPECT_EQ(starts[0][3]["connectorId"], 1) << c.name;
                }
                EXPECT_EQ(starts[0][1], uniqueId) << c.name << ": a resend keeps the unique id";
            }
            for (const std::string &frame : takeSmartFrames())
                if (json::parse(frame)["data"].value("commandId", -1) == 2)
                    stops.push_back(second);
        }
        EXPECT_EQ(frames, c.sent) << c.name;
        EXPECT_EQ(stops, c.stopped) << c.name;
        EXPECT_EQ(transactionState.stopReason[STOP_OTHER], 0) << c.name << ": a new transaction starts without reasons";
        EXPECT_EQ(transactionState.transactionStarted, 1) << c.name;
        // The mark stays set whether the start was answered or the attempts ran out.
        EXPECT_EQ(transactionState.startTransactionSent, 1) << c.name;
    }
}

// The agent gets its command in second 2 and the connectors are reported in second 6. Running
// three resets one after the other shows that each begins its countdown anew; one that carried on
// from the previous count would shift both seconds.
TEST_F(Supervisor, EveryResetCountsDownFromTheStart)
{
    booted();
    struct Case {
        const char *name;
        bool hard;
        const char *command;
    } cases[] = {{"soft", false, "softReset"}, {"hard", true, "hardReset"}, {"soft again", false, "softReset"}};
    for (const Case &c : cases) {
        acceptReset(c.hard);
        // Discards whatever accepting the reset queued by itself, so that the seconds below count
        // the supervisor's own frames.
        takeRoutingFrames();
        drainSenderRing();
        Seconds commandAt, unavailableAt;
        for (int second = 1; second <= 10; second++) {
            supervisorStep();
            if (!agentCommands().empty())
                commandAt.push_back(second);
            std::vector<json> statuses = framesOf(drainSenderRing(), "StatusNotification");
            if (!statuses.empty()) {
                unavailableAt.push_back(second);
                // Both reports go out in one second, connector 0 before connector 1.
                ASSERT_EQ(statuses.size(), 2u) << c.name;
                EXPECT_EQ(statuses[0][3]["connectorId"], 0) << c.name;
                EXPECT_EQ(statuses[1][3]["connectorId"], 1) << c.name;
                EXPECT_EQ(statuses[1][3]["status"], "Unavailable") << c.name;
            }
        }
        EXPECT_EQ(commandAt, Seconds{2}) << c.name;
        EXPECT_EQ(unavailableAt, Seconds{6}) << c.name;
    }
    // Two steps reach the second in which the command goes out. The reset before this one was
    // soft, so the text shows that the kind is taken from the latest request.
    acceptReset(true);
    supervisorStep();
    supervisorStep();
    EXPECT_EQ(agentCommands(), std::vector<std::string>{"hardReset"});
}

TEST_F(Supervisor, UnlockIsAnsweredAfterEightSeconds)
{
    // One run without a fault and one with a single fault bit set; the bit alone turns the answer
    // into UnlockFailed.
    for (uint32_t fault : {0u, 1u << 3}) {
        fresh();
        pendingCommandState.unlockPending = 1;
        pendingCommandState.stopStepEnabled = 0;
        pendingCommandState.unlockRequestIds.push_back("unlock-1");
        Seconds answeredAt;
        std::string status;
        for (int second = 1; second <= 12; second++) {
            // Raised after the request and before the answer at 8, so the result has to come from
            // the state at the time of answering. A result fixed at the request would be Unlocked
            // in both runs.
            if (second == 5)
                connectorState.faultState = fault;
            supervisorStep();
            for (const OutgoingFrame &frame : drainSenderRing()) {
                json answer = json::parse(frame.text);
                // Type 3 is an answer to a request. No other kind of frame may be queued during
                // these twelve seconds.
                ASSERT_EQ(answer[0], 3);
                EXPECT_EQ(answer[1], "unlock-1");
                status = answer[2]["status"];
                answeredAt.push_back(second);
            }
        }
        EXPECT_EQ(answeredAt, Seconds{8});
        EXPECT_EQ(status, fault ? "UnlockFailed" : "Unlocked");
        // The stop step, switched off while the unlock was pending, is available again once the
        // answer is out.
        EXPECT_EQ(pendingCommandState.stopStepEnabled, 1);
        EXPECT_EQ(pendingCommandState.unlockPending, 0);
    }
}

// The timer loses one each second: from 3, the reservation still holds after seconds 1 and 2 and
// is gone after the third.
TEST_F(Supervisor, ReservationExpires)
{
    reservationState.reserved = 1;
    reservationState.reservationTimer = 3;
    reservationState.reappliedAfterBoot = 1;
    connectorState.previousPilotState = 2;
    Seconds reserved = secondsWhen(5, [] {
        supervisorStep();
        return reservationState.reserved == 1;
    });
    EXPECT_EQ(reserved, (Seconds{1, 2}));
    EXPECT_EQ(reservationState.reappliedAfterBoot, 0);
    // No real pilot state equals -1 in these tests, so the next comparison with the current state
    // sees a change.
    EXPECT_EQ(connectorState.previousPilotState, -1) << "the connector's status is reported again";
}

// The command is repeated in each second after the first two, not sent once, so a request that had
// no effect is followed by another.
TEST_F(Supervisor, SoftResetAfterAnInstalledFirmwareIsAskedEverySecondFromTheThird)
{
    pendingCommandState.resetAfterFirmware = 1;
    Seconds asked = secondsWhen(5, [] {
        supervisorStep();
        std::vector<std::string> commands = agentCommands();
        return commands == std::vector<std::string>{"softReset"};
    });
    EXPECT_EQ(asked, (Seconds{3, 4, 5}));
}

// An availability change that was accepted during a session stays pending while authorize_flag is
// set, and takes effect on the first step after the flag is cleared.
TEST_F(Supervisor, ScheduledInoperativeWaitsForTheSessionToEnd)
{
    booted();
    pendingCommandState.inoperativePending = 1;
    transactionState.authorize_flag = 1;
    for (int second = 1; second <= 3; second++)
        supervisorStep();
    EXPECT_TRUE(framesOf(drainSenderRing(), "StatusNotification").empty());
    EXPECT_EQ(connectorState.chargerAvailability, 1);
    transactionState.authorize_flag = 0;
    // Drops the routing frames of the first three steps, so the ChangeAvailability found below
    // must come from the step that follows.
    takeRoutingFrames();
    supervisorStep();
    std::vector<json> statuses = framesOf(drainSenderRing(), "StatusNotification");
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[0][3]["status"], "Unavailable");
    EXPECT_EQ(connectorState.chargerAvailability, 0);
    EXPECT_EQ(pendingCommandState.inoperativePending, 0);
    bool told = false;
    // Searches all the frames, since the order and number of the others sent in that step don't
    // matter here.
    for (const std::string &frame : takeRoutingFrames())
        told = told || json::parse(frame).value("type", "") == "ChangeAvailability";
    EXPECT_TRUE(told);
    // The new availability is also written to its state file, as the quoted text 0, not just kept
    // in memory.
    EXPECT_NE(readFile(root + "/holmak/changeAvailabiltyFile.json").find("\"0\""), std::string::npos);
}

// A start is requested when pilotState is 2 or 4, the connector is operative and nothing is
// authorised yet. Each of the last three cases breaks exactly one of these conditions.
TEST_F(Supervisor, FreeModeStartsForAPluggedVehicle)
{
    setConfigText(ConfigKey::FreeModeActive, "true");
    setWorkingCopyFromText(ConfigKey::FreeModeActive);
    struct Case {
        const char *name;
        int pilot, availability, authorised;
        bool starts;
    } cases[] = {
        {"plugged", 2, 1, 0, true},
        {"plugged, ventilation", 4, 1, 0, true},
        {"no vehicle", 0, 1, 0, false},
        {"inoperative", 2, 0, 0, false},
        {"already authorised", 2, 1, 1, false},
    };
    for (const Case &c : cases) {
        fresh();
        // Set after fresh(), so that each case runs with free mode on whatever the reset did to
        // the settings.
        setConfigText(ConfigKey::FreeModeActive, "true");
        setWorkingCopyFromText(ConfigKey::FreeModeActive);
        connectorState.pilotState = c.pilot;
        connectorState.chargerAvailability = c.availability;
        transactionState.chargingAuthorised = c.authorised;
        superviseFreeMode();
        EXPECT_EQ(transactionState.freeModeStartRequested, c.starts ? 1 : 0) << c.name;
        // Both marks are set together: one requests the start, the other records that the
        // transaction belongs to free mode.
        EXPECT_EQ(transactionState.freeModeTransaction, c.starts ? 1 : 0) << c.name;
    }
}

// The record is rewritten every 61 seconds, at 61 and 122 within the 130 observed. It takes both a
// started transaction and an id other than -1; a started one still waiting for its id writes
// nothing.
TEST_F(Supervisor, PowerLossRecordOnlyForATransactionWithAnId)
{
    setNumber(ConfigKey::MeterValueSampleInterval, 0);
    struct Case {
        const char *name;
        int started, transactionId;
        Seconds written;
    } cases[] = {
        {"running with an id", 1, 7, {61, 122}},
        {"no transaction (id -1)", 0, -1, {}},
        {"started, no id yet", 1, -1, {}},
    };
    for (const Case &c : cases) {
        fresh();
        setNumber(ConfigKey::MeterValueSampleInterval, 0);
        // A record left by an earlier case would be reported as written in second 1.
        removeStateFile(recordPath());
        transactionRunning(c.transactionId);
        // Has to follow transactionRunning, which sets the mark to 1.
        transactionState.transactionStarted = c.started;
        offlineQueueState.replayIdle = 1;
        Seconds written = secondsWhen(130, [] {
            supervisorStep();
            bool exists = stateFileExists(recordPath());
            // Removed in each second, so finding the file means it was written by the step just
            // run.
            removeStateFile(recordPath());
            return exists;
        });
        EXPECT_EQ(written, c.written) << c.name;
        EXPECT_TRUE(framesOf(drainSenderRing(), "MeterValues").size() == 0) << c.name << ": interval 0 sends none";
    }
}

TEST_F(Supervisor, EndedTransactionIsNotRevivedByALateRewrite)
{
    transactionRunning(12);
    writeTransactionRecord("CARD1", "2026-12-27T10:00:00Z");
    ASSERT_TRUE(stateFileExists(recordPath()));
    // The answer to StopTransaction ends it; a rewrite that read the transaction before must not bring it back.
    std::string idTag = "CARD1";
    // Ending the transaction removes the record and sets the id to -1; the rewrite below is
    // refused because of that id, although it still has the card's tag.
    parseStopTransactionResponse("{}");
    EXPECT_FALSE(stateFileExists(recordPath()));
    EXPECT_EQ(transactionState.starttransaction_transactionId, -1);
    writeTransactionRecord(idTag, "2026-12-27T10:01:00Z");
    EXPECT_FALSE(stateFileExists(recordPath()));
    // A rewrite already built when the transaction ended checks again under the lock.
    transactionRunning(13);
    // The callback is the check made at the moment of writing. Returning false, it plays the
    // transaction that ended after the parameters were gathered, so no file may appear even though
    // an id of 13 has just been set.
    writePowerOffParameters(idTag, 13, "2026-12-27T10:02:00Z", 100, [] { return false; });
    EXPECT_FALSE(stateFileExists(recordPath()));
}

TEST_F(Supervisor, TwoCardsTenSecondsApartAreNotResent)
{
    booted();
    // Starts the resend timer for the first card; the ten steps that follow bring it partway
    // before the answer arrives.
    authorizeRequest("CARD1");
    for (int second = 1; second <= 10; second++)
        supervisorStep();
    parseAuthorizeResponse("{\"idTagInfo\":{\"status\":\"Accepted\"}}");
    authorizeRequest("CARD2");
    // Removes the first Authorize of both cards, so that what is found below can only be a resend.
    drainSenderRing();
    // The second card's resend counts from its own Authorize: none within 15 s.
    Seconds resent = secondsWhen(15, [] {
        supervisorStep();
        return !framesOf(drainSenderRing(), "Authorize").empty();
    });
    EXPECT_EQ(resent, Seconds{});
    parseAuthorizeResponse("{\"idTagInfo\":{\"status\":\"Accepted\"}}");
    EXPECT_EQ(transactionState.authorizeResendTimer, 0);
    EXPECT_EQ(transactionState.authorizeResendCount, 0);
    EXPECT_FALSE(sessionClosed());
}
