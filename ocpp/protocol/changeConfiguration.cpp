/*
 * Reads key and value of a requested configuration change and hands them to the configuration
 * store. No answer is sent from here: the unique id goes along with the change, and
 * changeAnswerWanted marks that one is due.
 */
#include "changeConfiguration.h"

#include <strings.h>

#include <cstdio>

#include "config/configChange.h"
#include "config/configStore.h"
#include "logging.h"
#include "ocppJFrameParser.h"
#include "frames/memberReader.h"

int changeConfigurationRequest(const RequestObject &request, const char *uniqueId)
{
    printf("--> JSON PARSER <--\n");
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Change Configuration Message Received :\n");
    MemberReader members(request);
    // Checked and kept as the text it stands for, not as written in JSON.
    std::string key = members.decodedText("key");
    std::string value = members.decodedText("value");
    if (!members.ok()) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "ChangeConfiguration without key and value: %s\n", members.error().c_str());
        return CALL_MALFORMED;
    }
    // Compared without regard to case, so "authorizationkey" is masked in the log as well.
    bool secret = strcasecmp(key.c_str(), "AuthorizationKey") == 0;
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "- key: %s\n", key.c_str());
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "- value: %s\n", secret ? "***" : value.c_str());
    printf("ChangeConfig changed_key : %s\n", key.c_str());
    {
        // Held over both statements, so no other holder of the lock can alter the flag before the
        // change it belongs to.
        std::lock_guard<std::recursive_mutex> guard(configStoreLock());
        configValues.changeAnswerWanted = 1;
        applicationChangeBUFFER(key, value, uniqueId);
    }
    return CALL_HANDLED;
}
