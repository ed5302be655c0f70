#include "dispatchStation.h"

#include "config/configLoader.h"
#include "link/senderRingBuffer.h"
#include "startup/layerHooks.h"
#include "testSupport.h"

void DispatchStation::SetUp()
{
    StationTree::SetUp();
    resetRecords(1);
    installFakeSeams();
    captureRoutingFrames();
    initializeSenderRingBuffer();
    connectLayers();
    createWebconfigDb();
    ASSERT_EQ(readOcppConfigurations(1), 0);
    takeRoutingFrames();
}

std::vector<std::string> takeQueuedFrames()
{
    std::vector<std::string> frames;
    static char frame[OUTGOING_FRAME_MAX + 1];
    uint8_t connectorId = 0;
    while (takeSenderRecord(frame, sizeof frame, &connectorId))
        frames.push_back(frame);
    return frames;
}
