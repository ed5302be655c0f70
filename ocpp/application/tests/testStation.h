// A throw-away station tree in a temporary directory for the unit tests of
// the configuration, state files and stores.
#pragma once

#include <gtest/gtest.h>

#include <string>

class StationTree : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs SQL on a database file of the tree (created when missing).
    void execSql(const std::string &path, const std::string &sql);
    // First column of the first row, "<none>" without a row, "<null>" for NULL.
    std::string queryText(const std::string &path, const std::string &sql);
    void writeFile(const std::string &path, const std::string &text);
    std::string readFile(const std::string &path);
    bool fileExists(const std::string &path);

    // webconfig.db with every table and column the loader reads, one row each.
    void createWebconfigDb();
    // agent.db with chargePoints (lockableCable at column 24) and chargeStation.
    void createAgentDb(const std::string &lockableCable, const std::string &unbalancedLoadDetection);

    std::string root;
    std::string webconfig;
    std::string agent;
};

// Clears the configuration store and the endpoint to their start values.
void resetConfigurationState();

// Collects the console lines written while it lives.
class CapturedLog {
public:
    CapturedLog();
    std::string text();
};
