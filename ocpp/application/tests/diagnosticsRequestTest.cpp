#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <mutex>
#include <string>
#include <vector>

#include "centralSystemDispatcher.h"
#include "config/centralSystemEndpoint.h"
#include "config/configStore.h"
#include "dispatchStation.h"
#include "ocppJFrameParser.h"
#include "smartCharge/smartChargeLink.h"
#include "station/stationPaths.h"
#include "testSupport.h"

namespace {

using nlohmann::json;

class DiagnosticsRequest : public DispatchStation {
protected:
    void SetUp() override
    {
        DispatchStation::SetUp();
        captureSmartFrames();
        std::lock_guard<std::recursive_mutex> hold(configStoreLock());
        centralSystemEndpoint.chargePointId = "CP-DB";
        centralSystemEndpoint.fileChargePointId = "CP-URL";
        centralSystemEndpoint.urlFromFile = 1;
    }
    void TearDown() override
    {
        centralSystemEndpoint.urlFromFile = 0;
        DispatchStation::TearDown();
    }
};

TEST_F(DiagnosticsRequest, OldArchivesGoAndTheServiceIsAskedWithTheUrlsId)
{
    writeFile(logDirPath("old.zip"), "z");
    writeFile(logDirPath("ocpp.log"), "keep");
    std::string location = "ftp://user:pw@files.example/upload/" + std::string(200, 'd') + "?a=1\\u0026b=2";
    std::string escaped = location;
    for (size_t at = escaped.find('/'); at != std::string::npos; at = escaped.find('/', at + 2))
        escaped.replace(at, 1, "\\/");
    std::string request = R"({"location":")" + escaped + R"(","retries":2,"startTime":"2024-01-01T00:00:00Z"})";
    ASSERT_EQ(dispatchCentralSystemCall("\"GetDiagnostics\"", ("GetDiagnostics\"," + request).c_str(), "req-7"),
              CALL_HANDLED);
    EXPECT_FALSE(fileExists(logDirPath("old.zip")));
    EXPECT_TRUE(fileExists(logDirPath("ocpp.log")));
    EXPECT_TRUE(takeQueuedFrames().empty()) << "answered once the file is ready";
    std::vector<std::string> frames = takeSmartFrames();
    ASSERT_EQ(frames.size(), 1u);
    json data = json::parse(frames[0])["data"];
    EXPECT_EQ(data["address"], "ftp://user:pw@files.example/upload/" + std::string(200, 'd') + "?a=1&b=2");
    EXPECT_EQ(data["startDate"], "2024-01-01T00:00:00Z");
    EXPECT_EQ(data["stopDate"], "");
    EXPECT_EQ(data["CPID"], "CP-URL");
    EXPECT_EQ(dispatchCentralSystemCall("\"GetDiagnostics\"", "GetDiagnostics\",{\"location\":5}", "req-8"),
              CALL_MALFORMED);
}

TEST_F(DiagnosticsRequest, OnlyKnownServiceStatusesAreReported)
{
    for (const char *status : {"Uploaded", "Exploded", "UploadFailed", ""}) {
        parseSmartMessage((std::string(R"({"type":"diagnosticsStatus","status":")") + status + "\"}").c_str());
    }
    std::vector<std::string> reported;
    for (const std::string &frame : takeQueuedFrames())
        reported.push_back(json::parse(frame)[3]["status"]);
    EXPECT_EQ(reported, std::vector<std::string>({"Uploaded", "UploadFailed"}));
}

}  // namespace
