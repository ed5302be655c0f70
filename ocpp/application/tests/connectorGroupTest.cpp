/*
 * Checks which incoming frames a station with several connectors handles itself and which it drops
 * because they concern a slave connector. The real dispatcher and router are replaced by recorders
 * that note the unique id, and a frame counts as let through when an id was noted or an error
 * answer was queued. The number of connectors lives in the global store, so the fixture sets it to
 * 2 for each test and puts it back to 1 afterwards.
 */
#include "config/configStore.h"
#include "connectorGroup/connectorGroupRole.h"
#include "connectorGroup/masterFrameDispatcher.h"
#include "link/senderRingBuffer.h"
#include "ocppJFrameParser.h"
#include "startup/layerHooks.h"
#include "testSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> reachedIds;  // unique ids the dispatcher or the router were given

// Reports the call as handled so that the parser does not queue an error of its own; the noted id
// is then the only trace of a call that got through.
int recordCall(const char *, const char *, const char *uniqueId)
{
    reachedIds.push_back(uniqueId);
    return CALL_HANDLED;
}

void recordResult(const char *uniqueId, const char *)
{
    reachedIds.push_back(uniqueId);
}

void setConnectors(const char *count)
{
    // The text is set first because the working copy is derived from it; the other order would
    // derive the old number.
    setConfigText(ConfigKey::NumberOfConnectors, count);
    setWorkingCopyFromText(ConfigKey::NumberOfConnectors);
}

class ConnectorGroup : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetRecords(1);
        installFakeSeams();
        connectLayers();
        // The recorders are set after connectLayers() so that they are the last hooks in place.
        // TearDown() calls connectLayers() once more when the test is over.
        setCentralSystemCallDispatcher(recordCall);
        setCallResultRouter(recordResult);
        initializeSenderRingBuffer();
        reachedIds.clear();
        setConnectors("2");
    }
    void TearDown() override
    {
        setConnectors("1");
        connectLayers();
    }
    // Whether the message got past the routing: dispatched, routed as an
    // answer or answered with a CALLERROR.
    static bool reachedTheParser(const char *text)
    {
        reachedIds.clear();
        masterFrameDispatcher(text);
        // The ring is drained only when no id was noted. That covers malformed calls, which the
        // parser answers without reaching a recorder, and empties the ring for the next case.
        return !reachedIds.empty() || !drainSenderRing().empty();
    }
};

TEST_F(ConnectorGroup, RoleFollowsTheNumberOfConnectors)
{
    configureMasterSlaveRole();
    EXPECT_EQ(connectorGroupRole.master, 1);
    EXPECT_EQ(connectorGroupRole.slave, 0);
    EXPECT_TRUE(connectorGroupRouting());
    // The new number takes effect through the next call of configureMasterSlaveRole(). A single
    // connector is neither master nor slave, so there is no routing.
    setConnectors("1");
    configureMasterSlaveRole();
    EXPECT_EQ(connectorGroupRole.master, 0);
    EXPECT_EQ(connectorGroupRole.slave, 0);
    EXPECT_FALSE(connectorGroupRouting());
}

TEST_F(ConnectorGroup, RequestsForSlaveConnectorsAreDropped)
{
    // Connector numbers 2 to 5 are dropped, while 0, 1, 6 and -1 go through. The range does not
    // follow the configured number, which is 2 here: connector 5 is dropped all the same. Only a
    // connectorId at the top level of the request counts, so one inside csChargingProfiles changes
    // nothing.
    const struct Case {
        const char *text;
        bool reached;
    } cases[] = {
        {R"([2,"a","RemoteStartTransaction",{"idTag":"T"}])", true},
        {R"([2,"a","RemoteStartTransaction",{"connectorId":0,"idTag":"T"}])", true},
        {R"([2,"a","RemoteStartTransaction",{"connectorId":1,"idTag":"T"}])", true},
        {R"([2,"a","RemoteStartTransaction",{"connectorId":2,"idTag":"T"}])", false},
        {R"([2,"a","UnlockConnector",{"connectorId":5}])", false},
        {R"([2,"a","UnlockConnector",{"connectorId":6}])", true},
        {R"([2,"a","ChangeAvailability",{"connectorId":-1,"type":"Operative"}])", true},
        // An array before the member, and a nested member of another number.
        {R"([2,"a","RemoteStartTransaction",{"idTag":"T","chargingProfile":{"chargingProfileId":1,)"
         R"("stackLevel":0,"chargingProfilePurpose":"TxProfile","chargingProfileKind":"Relative",)"
         R"("chargingSchedule":{"chargingRateUnit":"A","chargingSchedulePeriod":[{"startPeriod":0,"limit":6}]}},)"
         R"("connectorId":3}])", false},
        {R"([2,"a","SetChargingProfile",{"connectorId":4,"csChargingProfiles":{"connectorId":1}}])", false},
        {R"([2,"a","SetChargingProfile",{"csChargingProfiles":{"connectorId":2}}])", true},
        // A value equal to the key is no key.
        {R"([2,"a","TriggerMessage",{"requestedMessage":"connectorId"}])", true},
        {R"([2,"a","TriggerMessage",{"requestedMessage":"connectorId","connectorId":2}])", false},
        // No integer: the handler refuses it.
        {R"([2,"a","ReserveNow",{"connectorId":"2"}])", true},
        {R"([2,"a","ReserveNow",{"connectorId":2.5}])", true},
        {R"([2,"a","ReserveNow",{"connectorId":99999999999}])", true},
        // The station's own whatever they name.
        {R"([2,"a","Reset",{"type":"Soft","connectorId":2}])", true},
        {R"([2,"a","RemoteStopTransaction",{"transactionId":7,"connectorId":3}])", true},
        // A malformed call is answered by the parser, a cut one cannot be.
        {R"([2,"a","UnlockConnector",{"connectorId":2},9])", true},
        {R"([2,"a","UnlockConnector",{"connectorId":2)", false},
        {R"([3,"a",{"status":"Accepted"}])", true},
        // Only calls and answers take this route.
        {R"([4,"a","NotImplemented","",{}])", false},
        {R"([ 2,"a","UnlockConnector",{"connectorId":1}])", false},
        {"not json", false},
        {"", false},
        {"[", false},
    };
    // The frame is printed with a failure because the unique id is the same in every case.
    for (const Case &c : cases)
        EXPECT_EQ(reachedTheParser(c.text), c.reached) << c.text;
}

}  // namespace
