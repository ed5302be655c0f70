// TLS with the station's CA bundle and Basic authorisation, against the
// central system checking the certificate chain and the header.
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

#include "linkStation.h"
#include "server_certificates.h"
#include "station_files.h"

using namespace std::chrono_literals;

namespace {

const auto bootWait = 40s;
const char caBundle[] = "/usr/lib/holmak/certs/ca-bundle.crt";

class Security : public LinkStation {
protected:
    // Runs once before the first test of the suite. Two CAs are needed: tlsOptions takes the
    // server certificate from "station", while "other" supplies a bundle that did not sign it.
    static void SetUpTestSuite()
    {
        harness::makeServerCertificates("/tmp/link-certs/station", "Station Test CA");
        harness::makeServerCertificates("/tmp/link-certs/other", "Other Test CA");
    }
    void TearDown() override
    {
        LinkStation::TearDown();
        // Removed only after ocpp has stopped, so that the next test begins without a bundle.
        std::remove(caBundle);
    }
    harness::CentralSystem::Options tlsOptions()
    {
        harness::CentralSystem::Options options;
        options.tlsCert = "/tmp/link-certs/station/server.crt";
        options.tlsKey = "/tmp/link-certs/station/server.key";
        return options;
    }
};

}  // namespace

TEST_F(Security, TlsServerSignedByTheBundleIsAccepted)
{
    harness::installCaBundle("/tmp/link-certs/station/ca.crt");
    startStation(tlsOptions());
    ASSERT_TRUE(central.url().rfind("wss://", 0) == 0);
    ASSERT_TRUE(central.waitForCall("BootNotification", bootWait)) << logText();
    EXPECT_TRUE(waitForLog("BootStatus: 0", 10s));
    expectNoValidationFailures();
}

TEST_F(Security, TlsServerOfAnotherCaIsRefused)
{
    harness::installCaBundle("/tmp/link-certs/other/ca.crt");
    startStation(tlsOptions());
    // Waiting for the failed connection first gives the check below its meaning: the station has
    // tried, and no boot came through.
    ASSERT_TRUE(waitForLog("CLIENT_CONNECTION_ERROR", bootWait)) << logText();
    EXPECT_TRUE(callsOf("BootNotification").empty());
}

TEST_F(Security, BasicAuthorisationWithTheRightPassword)
{
    harness::CentralSystem::Options options;
    options.password = "s3cret-Pa55";
    startStation(options, {{fixtures::Db::Webconfig, "ocppConfigurations", "AuthorizationKey", "s3cret-Pa55"}});
    ASSERT_TRUE(central.waitForCall("BootNotification", bootWait)) << logText();
    EXPECT_TRUE(waitForLog("Basic authorisation over plain ws://", 5s));
    // Both the day log and the program's own output are searched, for the password as it is and
    // for the Base64 form the header carries. That form is written without its closing padding, so
    // it matches with or without it.
    std::string log = logText() + harness::readFile(ocpp.outputFile());
    EXPECT_EQ(log.find("s3cret-Pa55"), std::string::npos);
    // Base64 of "NQX36-LINK:s3cret-Pa55"
    EXPECT_EQ(log.find("TlFYMzYtTElOSzpzM2NyZXQtUGE1NQ"), std::string::npos);
    expectNoValidationFailures();
}

TEST_F(Security, WrongPasswordIsRefusedByTheCentralSystem)
{
    harness::CentralSystem::Options options;
    options.password = "s3cret-Pa55";
    startStation(options, {{fixtures::Db::Webconfig, "ocppConfigurations", "AuthorizationKey", "not-it"}});
    auto refused = central.waitFor(
        [](const auto &record) {
            // passwordGiven tells a wrong password from a request that carried none.
            return record.value("event", "") == "authRejected" && record.value("passwordGiven", false);
        },
        bootWait);
    ASSERT_TRUE(refused) << logText();
    EXPECT_TRUE(callsOf("BootNotification").empty());
}

TEST_F(Security, OverrideUrlAuthenticatesAsItsOwnChargePoint)
{
    harness::CentralSystem::Options options;
    options.password = "s3cret-Pa55";
    // The hook runs when the central system is up, so its URL is known, and after startProgram has
    // removed the old file.
    startStation(options, {{fixtures::Db::Webconfig, "ocppConfigurations", "AuthorizationKey", "s3cret-Pa55"}},
                 [this] {
                     mkdir("/var/lib/holmak", 0755);
                     // The unnamed stream closes at the end of this statement, so the file is
                     // complete before ocpp starts.
                     std::ofstream("/var/lib/holmak/connectionURL.json")
                         << "{\"URL\": \"" << central.url() << "/ocpp/NQX36-OVERRIDE\"}";
                 });
    // The central system takes the password only from the user named in the URL.
    auto boot = central.waitForCall("BootNotification", bootWait);
    ASSERT_TRUE(boot) << logText();
    EXPECT_EQ(boot->value("identity", ""), "NQX36-OVERRIDE");
    ASSERT_TRUE(waitForLog("BootStatus: 0", 10s));
    // startProgram stored the fixture's chargePointId, so finding the other name here shows that
    // it was replaced during the run.
    EXPECT_EQ(fixtures::read(fixtures::Db::Webconfig, "ocppSettings", "chargePointId").value_or(""), "NQX36-OVERRIDE");
    expectNoValidationFailures();
}
