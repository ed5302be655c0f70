/*
 * Checks a SendLocalList for its two required members, rebuilds the CALL into a file and then
 * signals the smart-charging service. The file is written before the signal, so the list is there
 * when the service looks.
 */
#include "sendLocalList.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "json/jsonTokenizer.h"
#include "logging.h"
#include "ocppJFrameParser.h"
#include "smartChargeHooks.h"
#include "stateFiles/sendLocalListFile.h"

namespace {

// A list is longer than the handlers' token room, so it is checked on its own:
// an object with a number listVersion and a text updateType.
bool isLocalListRequest(const char *text)
{
    size_t length = strlen(text);
    // Room for one token per character and one more, so it grows with the text and is not empty
    // even for empty text.
    std::vector<JsonToken> tokens(length + 1);
    JsonTokenizer tokenizer;
    jsonTokenizerInit(&tokenizer);
    int count = jsonTokenize(&tokenizer, text, length, tokens.data(), static_cast<unsigned>(tokens.size()));
    if (count < 1 || tokens[0].type != JSON_OBJECT)
        return false;
    int version = jsonFindLastValue(text, tokens.data(), count, "listVersion");
    int updateType = jsonFindLastValue(text, tokens.data(), count, "updateType");
    if (version < 0 || updateType < 0 || tokens[version].type != JSON_PRIMITIVE || tokens[updateType].type != JSON_STRING)
        return false;
    // The number is copied out because text continues behind it. strtol must reach the copy's end:
    // 12 passes, while 1.5 stops at the dot and true at its first letter.
    std::string digits(text + tokens[version].start, static_cast<size_t>(tokens[version].end - tokens[version].start));
    char *end = nullptr;
    strtol(digits.c_str(), &end, 10);
    return !digits.empty() && *end == '\0';
}

}  // namespace

int sendLocalListRequest(const RequestObject &request, const char *uniqueId)
{
    printf("1.......\n");
    printf("--> JSON PARSER <--\n");
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "SendLocalList Message Received :\n");
    if (!isLocalListRequest(request.text)) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "SendLocalList without listVersion and updateType\n");
        return CALL_MALFORMED;
    }
    // The service reads the CALL as it arrived.
    appendSendLocalListFile(std::string("[2,\"") + uniqueId + "\",\"SendLocalList\"," + request.text + "]");
    const SmartChargeHooks &hooks = smartChargeHooks();
    // A missing or failed signal is logged, and the request still counts as handled.
    if (!hooks.localListWaiting || hooks.localListWaiting() != 0)
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "SendLocalList not passed to the smart-charging service\n");
    return CALL_HANDLED;
}
