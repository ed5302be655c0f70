// TLS with the station's CA bundle and Basic authorisation, against the
// central system checking the certificate chain and the header.
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

#include "linkStation.h"
#include "station_files.h"

using namespace std::chrono_literals;

namespace {

const auto bootWait = 40s;
const char caBundle[] = "/usr/lib/holmak/certs/ca-bundle.crt";

void run(const std::string &command)
{
    ASSERT_EQ(system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

// A CA and a server certificate for 127.0.0.1 signed by it, in dir.
void makeCertificates(const std::string &dir, const std::string &caName)
{
    run("mkdir -p " + dir);
    run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=" + caName + "' -keyout " + dir +
        "/ca.key -out " + dir + "/ca.crt");
    run("openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout " + dir + "/server.key -out " + dir +
        "/server.csr");
    std::ofstream(dir + "/san.ext") << "subjectAltName=IP:127.0.0.1\n";
    run("openssl x509 -req -days 2 -in " + dir + "/server.csr -CA " + dir + "/ca.crt -CAkey " + dir +
        "/ca.key -CAcreateserial -extfile " + dir + "/san.ext -out " + dir + "/server.crt");
}

void installCaBundle(const std::string &caFile)
{
    run("mkdir -p /usr/lib/holmak/certs");
    run("cp " + caFile + " " + caBundle);
}

class Security : public LinkStation {
protected:
    static void SetUpTestSuite()
    {
        makeCertificates("/tmp/link-certs/station", "Station Test CA");
        makeCertificates("/tmp/link-certs/other", "Other Test CA");
    }
    void TearDown() override
    {
        LinkStation::TearDown();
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
    installCaBundle("/tmp/link-certs/station/ca.crt");
    startStation(tlsOptions());
    ASSERT_TRUE(central.url().rfind("wss://", 0) == 0);
    ASSERT_TRUE(central.waitForCall("BootNotification", bootWait)) << logText();
    EXPECT_TRUE(waitForLog("BootStatus: 0", 10s));
    expectNoValidationFailures();
}

TEST_F(Security, TlsServerOfAnotherCaIsRefused)
{
    installCaBundle("/tmp/link-certs/other/ca.crt");
    startStation(tlsOptions());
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
    startStation(options, {{fixtures::Db::Webconfig, "ocppConfigurations", "AuthorizationKey", "s3cret-Pa55"}},
                 [this] {
                     run("mkdir -p /var/lib/holmak");
                     std::ofstream("/var/lib/holmak/connectionURL.json")
                         << "{\"URL\": \"" << central.url() << "/ocpp/NQX36-OVERRIDE\"}";
                 });
    // The central system takes the password only from the user named in the URL.
    auto boot = central.waitForCall("BootNotification", bootWait);
    ASSERT_TRUE(boot) << logText();
    EXPECT_EQ(boot->value("identity", ""), "NQX36-OVERRIDE");
    ASSERT_TRUE(waitForLog("BootStatus: 0", 10s));
    EXPECT_EQ(fixtures::read(fixtures::Db::Webconfig, "ocppSettings", "chargePointId").value_or(""), "NQX36-OVERRIDE");
    expectNoValidationFailures();
}
