/*
 * Answers GetConfiguration with the values of the named keys, or of every key when none is named.
 * Names are resolved to table indexes and unknown names collected; both lists end in
 * sendConfigurationAnswer, which reports the values, writes the JSON and queues one frame. The
 * configuration store lock is held throughout that step and also protects the static buffers. The
 * full list is tried in pretty layout first, and requested keys go out compact.
 */
#include "getConfiguration.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "config/configKeyTable.h"
#include "config/configLookup.h"
#include "config/configStore.h"
#include "frames/framePrefix.h"
#include "frames/memberReader.h"
#include "json/jsonWriter.h"
#include "logging.h"
#include "ocppJFrameParser.h"
#include "link/senderRingBuffer.h"

namespace {

// CiString50 and CiString500 of the answer's schema.
const size_t answerKeyLength = 50;
const size_t answerValueLength = 500;

// Payload and frame are kept apart because the prefix and the JSON are written separately and
// joined only at the end.
struct ConfigurationAnswer {
    char payload[OUTGOING_FRAME_MAX + 1];
    char frame[OUTGOING_FRAME_MAX + 1 + FRAME_PREFIX_MAX];
};

// Starts both buffers afresh, so it can be called again for the same answer with another layout.
// The writer has one current document, hence the fixed order from jwBeginDocument to jwClose,
// whose result is returned.
int writeAnswer(ConfigurationAnswer &answer, const char *uniqueId, const std::vector<ConfigurationKeyReport> &reports,
                const std::vector<std::string> &unknownKeys, int pretty)
{
    prepareServerInitiatedMessageFirstPart(uniqueId, answer.frame, sizeof answer.frame);
    jwBeginDocument(answer.payload, sizeof answer.payload, JW_OBJECT, pretty);
    jwAddArray("configurationKey");
    for (size_t i = 0; i < reports.size(); i++) {
        printf("array length: %zu\narray index: %zu\n", reports.size(), i);
        getConfigurationResponse(reports[i].name, reports[i].readonly,
                                 cutToOcppLength(reports[i].value, answerValueLength).c_str());
    }
    jwEndContainer();
    // The unknownKey member is left out entirely when every name was known.
    if (!unknownKeys.empty()) {
        jwAddArray("unknownKey");
        for (const std::string &name : unknownKeys)
            jwAddArrayString(cutToOcppLength(name, answerKeyLength).c_str());
        jwEndContainer();
    }
    return jwClose();
}

// The extra 1 is the bracket closing the frame: a prefix of 50 characters leaves
// OUTGOING_FRAME_MAX - 51 for the payload. The writer's result is tested first, so lengths are
// measured only on a completed payload.
bool fitsOneFrame(const ConfigurationAnswer &answer, int writerResult)
{
    return writerResult == JWRITE_OK && strlen(answer.frame) + strlen(answer.payload) + 1 <= OUTGOING_FRAME_MAX;
}

// The store is held from the first report to the queued frame, so the answer
// is one consistent view; the writer lock is taken inside it.
void sendConfigurationAnswer(const char *builder, const char *uniqueId, const std::vector<int> &keyIndexes,
                             const std::vector<std::string> &unknownKeys, int pretty)
{
    std::lock_guard<std::recursive_mutex> guard(configStoreLock());
    std::vector<ConfigurationKeyReport> reports;
    for (int index : keyIndexes) {
        ConfigurationKeyReport report;
        // A key that yields no report is left out of the answer and is not listed as unknown
        // either.
        if (reportConfigurationKey(index, report))
            reports.push_back(report);
    }
    static ConfigurationAnswer answer;  // under the store lock; too large for a thread's stack
    int result = writeAnswer(answer, uniqueId, reports, unknownKeys, pretty);
    if (pretty && !fitsOneFrame(answer, result)) {
        // Pretty text of every key can outgrow one frame; the compact form says the same.
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "%s: pretty answer too long, sent compact\n", builder);
        // The second pass reuses the same reports, so both layouts carry the same values. Its
        // result is not measured here but passed on to finishOutgoingFrame.
        result = writeAnswer(answer, uniqueId, reports, unknownKeys, 0);
    }
    finishOutgoingFrame(builder, answer.frame, sizeof answer.frame, answer.payload, result, ownConnectorId());
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "GetConfiguration answered: %zu keys, %zu unknown\n", reports.size(),
                unknownKeys.size());
}


// Every offered key the request names, once, in the order named, and the
// other names as unknown keys.
void answerRequestedKeys(const std::vector<std::string> &requestedKeys, const char *uniqueId)
{
    // Naming A, B, A, X, X, with X unknown, gives the indexes of A and B once each and X once as
    // unknown.
    std::vector<int> found;
    std::vector<std::string> unknown;
    for (const std::string &name : requestedKeys) {
        printf("applicationGetBUFFER : %s\n", name.c_str());
        int index = findConfigurationKey(name);
        if (index < 0) {
            printf("Unknown configurationKey\n");
            // Repeated unknown names are compared by their exact text, known keys below by table
            // index.
            if (std::find(unknown.begin(), unknown.end(), name) == unknown.end())
                unknown.push_back(name);
        } else if (std::find(found.begin(), found.end(), index) == found.end()) {
            found.push_back(index);
        }
    }
    getRequestedConfigurationsResponse(uniqueId, found, unknown);
}

}  // namespace

// Adds one object to the array currently open in the writer, so it may only be called between
// jwAddArray and its jwEndContainer.
void getConfigurationResponse(const char *key, bool readonly, const char *value)
{
    jwAddArrayObject();
    jwAddString("key", key);
    jwAddBool("readonly", readonly);
    jwAddString("value", value);
    jwEndContainer();
}

int getDefaultConfigurationsResponse(const char *uniqueId)
{
    // Every table index in order; there are no unknown names because none were asked for.
    std::vector<int> every;
    for (int index = 0; index < configurationKeyCount; index++) {
        printf("getconfig entered :.................................%d,%d\n", index, configurationKeyCount);
        every.push_back(index);
    }
    sendConfigurationAnswer(__func__, uniqueId, every, {}, 1);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "getDefaultConfigurationsResponse\n");
    return 1;
}

void getRequestedConfigurationsResponse(const char *uniqueId, const std::vector<int> &keyIndexes,
                                        const std::vector<std::string> &unknownKeys)
{
    sendConfigurationAnswer(__func__, uniqueId, keyIndexes, unknownKeys, 0);
}

int getConfigurationRequest(const RequestObject &request, const char *uniqueId)
{
    printf("--> JSON PARSER <--\n");
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Get Configuration Message Received :\n");
    MemberReader members(request);
    std::vector<std::string> names = members.optionalStrings("key");
    if (!members.ok()) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "GetConfiguration %s\n", members.error().c_str());
        return CALL_MALFORMED;
    }
    // Only for the log lines; the answer is built from names.
    std::string keyText;
    if (members.written("key", keyText))
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "- key: %s\n", keyText.c_str());
    // An absent key member and an empty list are treated alike: both ask for the whole
    // configuration.
    if (names.empty()) {
        getDefaultConfigurationsResponse(uniqueId);
        return CALL_HANDLED;
    }
    printf("GetConfig requested_key : %s\n", keyText.c_str());
    answerRequestedKeys(names, uniqueId);
    return CALL_HANDLED;
}
