/*
 * Turns one received JSON text into tokens and reads single members out of it as text or checked
 * integers. busFieldsParse has to run first: it stores pointers to the text and the token array,
 * so both must outlive the BusFields. Numbers go through parseDecimal, which takes a text only as
 * a whole and within bounds.
 */
#include "bus/busFields.h"

#include "logging.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

bool busFieldsParse(BusFields &fields, const char *text, JsonToken *tokens, unsigned int tokenCount)
{
    JsonTokenizer state;
    jsonTokenizerInit(&state);
    fields.text = text;
    fields.tokens = tokens;
    fields.count = jsonTokenize(&state, text, strlen(text), tokens, tokenCount);
    if (fields.count < 0) {
        // Partial tokens of a cut or broken text would give half a message.
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Failed to parse JSON: %d\n", fields.count);
        fields.count = 0;
        return false;
    }
    if (fields.count == 0 || tokens[0].type != JSON_OBJECT) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Object expected\n");
        fields.count = 0;
        return false;
    }
    return true;
}

bool busFieldText(const BusFields &fields, const char *key, char *dest, size_t size)
{
    int index = jsonFindLastValue(fields.text, fields.tokens, fields.count, key);
    if (index < 0)
        return false;
    jsonCopyToken(fields.text, &fields.tokens[index], dest, size);
    return true;
}

bool parseDecimal(const char *text, long long min, long long max, long long *value)
{
    if (!text[0])
        return false;
    // strtoll sets errno on overflow but never clears it, so an older error would otherwise reject
    // a good number.
    errno = 0;
    char *end = nullptr;
    long long parsed = strtoll(text, &end, 10);
    // A leftover character rejects the text: "16A" stops at the A and "1.5" at the point.
    if (errno != 0 || *end != '\0' || parsed < min || parsed > max)
        return false;
    *value = parsed;
    return true;
}

bool busFieldInt(const BusFields &fields, const char *key, int32_t *value)
{
    int index = jsonFindLastValue(fields.text, fields.tokens, fields.count, key);
    if (index < 0)
        return false;
    char text[32];
    const JsonToken &token = fields.tokens[index];
    jsonCopyToken(fields.text, &token, text, sizeof text);
    long long parsed;
    // The copy cuts a token of 32 or more characters, and the remaining digits could pass as
    // another number, so the length is tested on the token itself.
    if (token.end - token.start >= static_cast<int>(sizeof text) || !parseDecimal(text, INT32_MIN, INT32_MAX, &parsed)) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "\"%s\" is not a whole number: %s\n", key, text);
        return false;
    }
    *value = static_cast<int32_t>(parsed);
    return true;
}
