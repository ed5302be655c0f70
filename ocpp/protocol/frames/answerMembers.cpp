/*
 * Tokenizes an answer once into a fixed array and serves key lookups from it. readAnswerMembers
 * has to run first, and the payload must outlive the AnswerMembers, which keeps a pointer to it
 * and not a copy.
 */
#include "frames/answerMembers.h"

#include <cstdio>
#include <cstring>

#include "logging.h"

void readAnswerMembers(const char *payload, AnswerMembers &members)
{
    printf("--> JSON PARSER <--\n");
    members.text = payload ? payload : "";
    JsonTokenizer tokenizer;
    jsonTokenizerInit(&tokenizer);
    members.count = jsonTokenize(&tokenizer, members.text, strlen(members.text), members.tokens, ANSWER_TOKENS);
    // A negative result is an error code, so it is replaced by the number of tokens used before
    // the lookups take it as a count.
    if (members.count < 0) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Failed to parse JSON: %d\n", members.count);
        // The tokens written before the error are still usable.
        members.count = static_cast<int>(tokenizer.nextToken);
    }
    if (members.count < 1 || members.tokens[0].type != JSON_OBJECT)
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Object expected\n");
}

int answerMember(const AnswerMembers &members, const char *key, char *dest, size_t destSize)
{
    // Emptied first, so a caller that ignores the result does not read old contents.
    if (destSize > 0)
        dest[0] = '\0';
    int value = jsonFindLastValue(members.text, members.tokens, members.count, key);
    // A value without an end has no length to copy, so it counts as absent.
    if (value < 0 || members.tokens[value].end < 0)
        return 0;
    jsonCopyToken(members.text, &members.tokens[value], dest, destSize);
    return 1;
}

void logIdTagInfo(const AnswerMembers &members)
{
    static const char *const logged[] = {"idTagInfo", "expiryDate", "parentIdTag"};
    for (const char *key : logged) {
        char value[128];
        if (answerMember(members, key, value, sizeof value))
            logStandard(LOG_COLOUR_INFO, LOG_INFO, "- %s: %s\n", key, value);
    }
}

void logAnswer(const char *heading, const char *payload)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "%s", heading);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "%s\n", payload ? payload : "");
}
