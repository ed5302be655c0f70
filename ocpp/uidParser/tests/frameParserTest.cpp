/*
 * Tests the path of a received text from parseOcppJFrame to the dispatcher, an answer parser or a
 * CALLERROR, and the pieces on the way: splitOcppJFrame, the request-id slots and the status
 * words. The fixture swaps the request dispatcher for recordDispatch, which stores its arguments
 * and returns dispatcherResult, while answers go through the router that connectLayers sets up.
 * Replies are read back from the sender ring buffer with takeQueuedFrame. The state involved is
 * global, so SetUp resets it before each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ocppJFrameParser.h"
#include "records/records.h"
#include "link/senderRingBuffer.h"
#include "statusWords.h"
#include "startup/layerHooks.h"
#include "testSupport.h"
#include "link/webSocketLinkState.h"

namespace {

std::string takeQueuedFrame()
{
    // One byte more than the longest frame, for the terminator. An empty result stands for nothing
    // queued.
    char text[OUTGOING_FRAME_MAX + 1];
    uint8_t connector = 0;
    return takeSenderRecord(text, sizeof text, &connector) ? std::string(text) : std::string();
}

// Holds copies of the last call's arguments, since the parser's own strings are gone once
// parseOcppJFrame returns.
struct Dispatched {
    std::string action, payload, uniqueId;
    int calls = 0;
};
Dispatched dispatched;
// What recordDispatch returns; a test sets it before parsing.
int dispatcherResult = CALL_HANDLED;

int recordDispatch(const char *action, const char *payload, const char *uniqueId)
{
    dispatched.action = action;
    dispatched.payload = payload;
    dispatched.uniqueId = uniqueId;
    dispatched.calls++;
    return dispatcherResult;
}

class FrameParser : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetRecords(1);
        installFakeSeams();
        initializeSenderRingBuffer();
        clearRequestIdSlots();
        dispatched = Dispatched();
        dispatcherResult = CALL_HANDLED;
        // Comes before the recorder is set, so that a dispatcher it registers is replaced while
        // its router stays.
        connectLayers();
        setCentralSystemCallDispatcher(recordDispatch);
    }
    void TearDown() override
    {
        // The pointers outlive the fixture, so they go back to null, where a CALL gets
        // NotImplemented and an answer is only logged.
        setCentralSystemCallDispatcher(nullptr);
        setCallResultRouter(nullptr);
    }
};

}  // namespace

// The SendLocalList row has nested arrays that must not count as frame elements, and blanks that
// stay in the payload. The row ending in {},{} has five elements where a CALL must have four.
TEST_F(FrameParser, SplitsGoodAndRefusesMalformedFrames)
{
    // For a refused text the fields show how far the split got: a bad payload still leaves type
    // and id, while action and payload stay empty because they are filled after the last check.
    struct Case {
        const char *text;
        OcppJFrameCheck check;
        char type;
        const char *id;
        const char *action;
        const char *payload;
    } cases[] = {
        {"[2,\"42\",\"Reset\",{\"type\":\"Soft\"}]", FRAME_OK, '2', "42", "\"Reset\"", "Reset\",{\"type\":\"Soft\"}"},
        {"[2, \"7\" , \"SendLocalList\" , {\"localAuthorizationList\":[{\"idTag\":\"A\"}],\"k\":[1,[2]]}]", FRAME_OK,
         '2', "7", "\"SendLocalList\"",
         "SendLocalList\" , {\"localAuthorizationList\":[{\"idTag\":\"A\"}],\"k\":[1,[2]]}"},
        {"[3,\"abc\",{\"status\":\"Accepted\"}]", FRAME_OK, '3', "abc", "", "{\"status\":\"Accepted\"}"},
        {"[3,\"abc\",{}]", FRAME_OK, '3', "abc", "", "{}"},
        {"[4,\"abc\",\"NotImplemented\",\"\",{}]", FRAME_OK, '4', "abc", "", ""},
        {"{\"a\":1}", FRAME_NOT_ARRAY, 0, "", "", ""},
        {"not json at all [", FRAME_NOT_JSON, 0, "", "", ""},
        {"[2,\"1\",\"Reset\",{}", FRAME_NOT_JSON, 0, "", "", ""},
        {"[5,\"1\",{}]", FRAME_BAD_TYPE, 0, "", "", ""},
        {"[\"2\",\"1\",\"Reset\",{}]", FRAME_BAD_TYPE, 0, "", "", ""},
        {"[]", FRAME_BAD_TYPE, 0, "", "", ""},
        {"[2]", FRAME_BAD_ID, '2', "", "", ""},
        {"[2,17,\"Reset\",{}]", FRAME_BAD_ID, '2', "", "", ""},
        {"[2,\"\",\"Reset\",{}]", FRAME_BAD_ID, '2', "", "", ""},
        {"[2,\"1\",{}]", FRAME_BAD_ACTION, '2', "1", "", ""},
        {"[2,\"1\",\"Reset\",[1]]", FRAME_BAD_PAYLOAD, '2', "1", "", ""},
        {"[2,\"1\",\"Reset\",\"x\"]", FRAME_BAD_PAYLOAD, '2', "1", "", ""},
        {"[2,\"1\",\"Reset\"]", FRAME_BAD_PAYLOAD, '2', "1", "", ""},
        {"[2,\"1\",\"Reset\",{},{}]", FRAME_BAD_PAYLOAD, '2', "1", "", ""},
        {"[3,\"1\",\"x\"]", FRAME_BAD_PAYLOAD, '3', "1", "", ""},
    };
    for (const Case &c : cases) {
        OcppJFrameParts parts;
        EXPECT_EQ(splitOcppJFrame(c.text, strlen(c.text), parts), c.check) << c.text;
        EXPECT_EQ(parts.messageType, c.type) << c.text;
        EXPECT_STREQ(parts.uniqueId, c.id) << c.text;
        EXPECT_EQ(parts.action, c.action) << c.text;
        EXPECT_EQ(parts.payload, c.payload) << c.text;
    }
}

TEST_F(FrameParser, IdLongerThanASlotIsRefused)
{
    // 64 characters leave no room for the terminator in REQUEST_ID_TEXT bytes. Dropping one gives
    // 63, the longest id accepted.
    std::string id(64, 'x');
    std::string text = "[3,\"" + id + "\",{}]";
    OcppJFrameParts parts;
    EXPECT_EQ(splitOcppJFrame(text.c_str(), text.size(), parts), FRAME_BAD_ID);
    text = "[3,\"" + id.substr(1) + "\",{}]";
    EXPECT_EQ(splitOcppJFrame(text.c_str(), text.size(), parts), FRAME_OK);
}

TEST_F(FrameParser, CallReachesTheDispatcherAndResetsThePingCounter)
{
    webSocketLinkState.pingIdleSeconds = 9;
    parseOcppJFrame("[2,\"42\",\"Reset\",{\"type\":\"Hard\"}]");
    EXPECT_EQ(dispatched.calls, 1);
    EXPECT_EQ(dispatched.action, "\"Reset\"");
    EXPECT_EQ(dispatched.uniqueId, "42");
    // The payload opens with the action name without its first quote, the form requestObjectText
    // expects.
    EXPECT_EQ(dispatched.payload, "Reset\",{\"type\":\"Hard\"}");
    EXPECT_EQ(webSocketLinkState.pingIdleSeconds, 0);
    EXPECT_EQ(takeQueuedFrame(), "");
}

// u1 and u2 are answered because of the dispatcher's result. u3 and u4 fail the split, so the
// dispatcher is not called and its CALL_HANDLED has no effect; they can be answered because type
// and id were read before the failure.
TEST_F(FrameParser, UnknownOrMalformedCallsGetACallError)
{
    struct Case {
        const char *text;
        int dispatcher;
        const char *answer;
    } cases[] = {
        {"[2,\"u1\",\"FlyToTheMoon\",{}]", CALL_UNKNOWN_ACTION, "[4,\"u1\",\"NotImplemented\",\"Unknown action\",{}]"},
        {"[2,\"u2\",\"Reset\",{}]", CALL_MALFORMED, "[4,\"u2\",\"FormationViolation\",\"Malformed request\",{}]"},
        {"[2,\"u3\",\"Reset\",[]]", CALL_HANDLED, "[4,\"u3\",\"FormationViolation\",\"Malformed CALL frame\",{}]"},
        {"[2,\"u4\",5,{}]", CALL_HANDLED, "[4,\"u4\",\"FormationViolation\",\"Malformed CALL frame\",{}]"},
        // Nothing to answer: no id, not a CALL, or a CALLERROR.
        {"[2,5,\"Reset\",{}]", CALL_HANDLED, ""},
        {"[4,\"u5\",\"InternalError\",\"\",{}]", CALL_HANDLED, ""},
        {"[3,\"u6\",[]]", CALL_HANDLED, ""},
        {"garbage", CALL_HANDLED, ""},
    };
    for (const Case &c : cases) {
        dispatcherResult = c.dispatcher;
        parseOcppJFrame(c.text);
        // Taking the frame also leaves the queue empty for the next row.
        EXPECT_EQ(takeQueuedFrame(), c.answer) << c.text;
    }
}

TEST_F(FrameParser, NoDispatcherAnswersNotImplemented)
{
    // Without a dispatcher even Reset, which the real table holds, counts as an unknown action.
    setCentralSystemCallDispatcher(nullptr);
    parseOcppJFrame("[2,\"9\",\"Reset\",{\"type\":\"Soft\"}]");
    EXPECT_EQ(takeQueuedFrame(), "[4,\"9\",\"NotImplemented\",\"Unknown action\",{}]");
}

TEST_F(FrameParser, HeartbeatAnswerClearsTheFailureCount)
{
    // Put in the slot by hand, as no heartbeat is sent here; the router needs the id to choose the
    // heartbeat parser.
    rememberRequestId(SLOT_HEARTBEAT, "hb-1");
    bootHeartbeatState.heartbeatFailures = 2;
    bootHeartbeatState.heartbeatAwaitingAnswer = 1;
    // The time is unreadable, yet the arrival of the answer is enough to settle both counters.
    parseOcppJFrame("[3,\"hb-1\",{\"currentTime\":\"garbage\"}]");
    EXPECT_EQ(bootHeartbeatState.heartbeatFailures, 0);
    EXPECT_EQ(bootHeartbeatState.heartbeatAwaitingAnswer, 0);
    // An invalid time leaves the clock alone.
    EXPECT_TRUE(commandsRun.empty());
}

TEST_F(FrameParser, EachOverlappingRequestFindsItsAnswerOnce)
{
    rememberRequestId(SLOT_STATUS_NOTIFICATION, "s1");
    rememberRequestId(SLOT_STATUS_NOTIFICATION, "s2");
    rememberRequestId(SLOT_AUTHORIZE, "a1");
    EXPECT_EQ(takeRequestIdSlot("s1"), SLOT_STATUS_NOTIFICATION);
    EXPECT_EQ(takeRequestIdSlot("s2"), SLOT_STATUS_NOTIFICATION);
    // Taken two steps above, so a second answer with this id would find no request.
    EXPECT_EQ(takeRequestIdSlot("s1"), -1);
    EXPECT_EQ(takeRequestIdSlot("a1"), SLOT_AUTHORIZE);
    EXPECT_EQ(takeRequestIdSlot("unknown"), -1);
    EXPECT_EQ(takeRequestIdSlot(""), -1);

    // Nine ids, h0 to h8, go into eight places: h0 lands on place 1 and h8 wraps round onto it,
    // which leaves h1 as the oldest.
    for (int i = 0; i < REQUEST_IDS_PER_SLOT + 1; i++)
        rememberRequestId(SLOT_HEARTBEAT, ("h" + std::to_string(i)).c_str());
    char latest[REQUEST_ID_TEXT];
    EXPECT_STREQ(copyLatestRequestId(SLOT_HEARTBEAT, latest, sizeof latest), "h8");
    EXPECT_EQ(takeRequestIdSlot("h0"), -1);  // the oldest was forgotten
    EXPECT_EQ(takeRequestIdSlot("h1"), SLOT_HEARTBEAT);
}

TEST_F(FrameParser, AuthorizeAnswerStopsTheResending)
{
    rememberRequestId(SLOT_AUTHORIZE, "auth");
    transactionState.authorizeAwaitingAnswer = 1;
    // The router finds the id in SLOT_AUTHORIZE and calls parseAuthorizeResponse, which clears the
    // flag.
    parseOcppJFrame("[3,\"auth\",{\"idTagInfo\":{\"status\":\"Accepted\"}}]");
    EXPECT_EQ(transactionState.authorizeAwaitingAnswer, 0);
}

TEST_F(FrameParser, StatusWordsAreExactAndCaseSensitive)
{
    // Each word is looked up in both tables. Pending and Rejected are known to the boot table
    // alone, and lower-case accepted to neither.
    struct Case {
        const char *text;
        StatusWordCode status, boot;
    } cases[] = {
        {"Accepted", STATUS_ACCEPTED, STATUS_ACCEPTED},   {"accepted", STATUS_OTHER, STATUS_OTHER},
        {"Blocked", STATUS_BLOCKED, STATUS_OTHER},        {"Expired", STATUS_EXPIRED, STATUS_OTHER},
        {"Invalid", STATUS_INVALID, STATUS_OTHER},        {"ConcurrentTx", STATUS_CONCURRENT_TX, STATUS_OTHER},
        {"Pending", STATUS_OTHER, STATUS_PENDING},        {"Rejected", STATUS_OTHER, STATUS_REJECTED},
        {"Inoperative", STATUS_INOPERATIVE, STATUS_OTHER}, {"Operative", STATUS_OPERATIVE, STATUS_OTHER},
        {"Hard", STATUS_HARD, STATUS_OTHER},              {"Soft", STATUS_SOFT, STATUS_OTHER},
        {"", STATUS_OTHER, STATUS_OTHER},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(statusWordToCode(c.text), c.status) << c.text;
        EXPECT_EQ(bootStatusFromText(c.text), c.boot) << c.text;
    }
}
