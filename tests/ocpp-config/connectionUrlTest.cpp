// ConnectionURL and AuthorizationKey from the strict central system: only an
// address the station can reach is taken, only once it is kept for the next
// start, never a step from wss down to ws while a password is set; a new
// password is used from the next connection on and survives a restart.
#include "configStation.h"
#include "server_certificates.h"
#include "station_files.h"

#include <fstream>
#include <sys/stat.h>

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

const char *const urlFile = "/var/lib/holmak/connectionURL.json";
// The watch reopens a dropped session within 35 s.
const auto reconnectTimeout = 60s;

bool exists(const char *path)
{
    struct stat info;
    return stat(path, &info) == 0;
}

std::string settingsColumn(const char *column)
{
    // Committed with its terminating zero byte.
    return fixtures::read(fixtures::Db::Webconfig, "ocppSettings", column).value_or("").c_str();
}

class ConnectionSettings : public ConfigStation {
protected:
    // The central system again, with these options; ocpp finds it at `port`.
    void restartCentral(harness::CentralSystem::Options options, int port)
    {
        central.stop();
        options.port = port;
        central.start(options);
    }
};

}  // namespace

TEST_F(ConnectionSettings, OnlyAReachableAddressIsKeptAndUsedAtTheNextStart)
{
    startOnline();
    const std::string here = "ws://127.0.0.1:" + std::to_string(central.port());
    for (const std::string &url : {here.substr(0, here.rfind(':')) + ":0/ocpp/NQX36-X",
                                   "http" + here.substr(2) + "/ocpp/NQX36-X",
                                   std::string("ftp://127.0.0.1/ocpp/NQX36-X"),
                                   here + "/",
                                   std::string("ws://127.0.0.1:70000/ocpp/NQX36-X"),
                                   "ws://:" + std::to_string(central.port()) + "/ocpp/NQX36-X",
                                   here + "/ocpp/" + std::string(130, 'I')}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(changeStatus("ConnectionURL", url), "Rejected");
        EXPECT_FALSE(exists(urlFile));
    }
    EXPECT_EQ(restartOcpp(), "NQX36-AUTH") << "a refused address was kept";
    EXPECT_EQ(reported("ConnectionURL"), here + "/ocpp/NQX36-AUTH");

    // No port: the scheme's own.
    EXPECT_EQ(changeStatus("ConnectionURL", "ws://127.0.0.1/ocpp/NQX36-PORT80"), "RebootRequired");
    EXPECT_EQ(json::parse(harness::readFile(urlFile), nullptr, false).value("URL", ""),
              "ws://127.0.0.1/ocpp/NQX36-PORT80");
    restartCentral({}, 80);
    EXPECT_EQ(restartOcpp(), "NQX36-PORT80");
    EXPECT_FALSE(exists(urlFile)) << "kept in ocppSettings once a boot was answered";
    EXPECT_EQ(settingsColumn("centralSystemAddress"), "ws://127.0.0.1/ocpp/");
    EXPECT_EQ(settingsColumn("chargePointId"), "NQX36-PORT80");

    expectNoValidationFailures();
}

TEST_F(ConnectionSettings, ANewPasswordIsUsedFromTheNextConnectionAndKept)
{
    harness::CentralSystem::Options options;
    options.password = "s3cret";
    startOnline({{fixtures::Db::Webconfig, "ocppConfigurations", "AuthorizationKey", "s3cret"}}, options);
    const int port = central.port();
    for (const std::string &key : {std::string("zz"), std::string("00"), std::string("6e3"), std::string(42, 'a'),
                                   std::string(), std::string("6e00")}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(changeStatus("AuthorizationKey", key), "Rejected");
        EXPECT_EQ(stored("AuthorizationKey"), "s3cret");
    }
    EXPECT_EQ(changeStatus("AuthorizationKey", "6e33772d70617373"), "RebootRequired");  // "n3w-pass"
    EXPECT_EQ(stored("AuthorizationKey"), "n3w-pass");
    EXPECT_EQ(reported("AuthorizationKey"), "");

    // The station finds its central system again with the new password, unrestarted.
    options.password = "n3w-pass";
    restartCentral(options, port);
    EXPECT_EQ(acceptedBootSince(0, logMark(), reconnectTimeout), "NQX36-AUTH");

    // Moved: the override's id is the user, and stays the user once committed.
    const int moved = port + 1;
    EXPECT_EQ(changeStatus("ConnectionURL", "ws://127.0.0.1:" + std::to_string(moved) + "/ocpp/NQX36-MOVED"),
              "RebootRequired");
    restartCentral(options, moved);
    EXPECT_EQ(restartOcpp(), "NQX36-MOVED");
    EXPECT_EQ(settingsColumn("chargePointId"), "NQX36-MOVED");
    size_t from = mark();
    size_t lines = logMark();
    central.closeConnection();
    EXPECT_EQ(acceptedBootSince(from, lines, reconnectTimeout), "NQX36-MOVED") << "the next connection's user";
    std::string log = harness::readFile(station.logFile) + harness::readFile(station.program.outputFile());
    EXPECT_EQ(log.find("n3w-pass"), std::string::npos);
    EXPECT_EQ(log.find("6e33772d70617373"), std::string::npos);
    expectNoValidationFailures();
}

TEST_F(ConnectionSettings, NoStepDownFromWssToWsWhileAPasswordIsSet)
{
    harness::makeServerCertificates("/tmp/url-certs", "Station Test CA");
    harness::installCaBundle("/tmp/url-certs/ca.crt");
    harness::CentralSystem::Options options;
    options.password = "s3cret";
    options.tlsCert = "/tmp/url-certs/server.crt";
    options.tlsKey = "/tmp/url-certs/server.key";
    startOnline({{fixtures::Db::Webconfig, "ocppConfigurations", "AuthorizationKey", "s3cret"}}, options);
    const std::string hostPort = "127.0.0.1:" + std::to_string(central.port());
    EXPECT_EQ(changeStatus("ConnectionURL", "ws://" + hostPort + "/ocpp/NQX36-PLAIN"), "Rejected");
    EXPECT_FALSE(exists(urlFile));
    EXPECT_EQ(changeStatus("ConnectionURL", "wss://" + hostPort + "/ocpp/NQX36-TLS2"), "RebootRequired");
    EXPECT_EQ(restartOcpp(), "NQX36-TLS2");
    expectNoValidationFailures();
}
