#include "link/frameRedaction.h"

#include <strings.h>

#include <cstring>
#include <vector>

#include "json/jsonTokenizer.h"

namespace {

const char secretKey[] = "AuthorizationKey";

bool namesSecretKey(const char *text)
{
    size_t keyLength = sizeof secretKey - 1;
    for (const char *at = text; *at; at++)
        if (strncasecmp(at, secretKey, keyLength) == 0)
            return true;
    return false;
}

bool isStringEqualIgnoringCase(const char *text, const JsonToken &token, const char *word)
{
    size_t length = static_cast<size_t>(token.end - token.start);
    return token.type == JSON_STRING && length == strlen(word) && strncasecmp(text + token.start, word, length) == 0;
}

}  // namespace

std::string redactSecrets(const char *text)
{
    if (!text)
        return std::string();
    if (!namesSecretKey(text))
        return text;

    size_t length = strlen(text);
    std::vector<JsonToken> tokens(length / 2 + 8);
    JsonTokenizer tokenizer;
    jsonTokenizerInit(&tokenizer);
    int count = jsonTokenize(&tokenizer, text, length, tokens.data(), static_cast<unsigned>(tokens.size()));
    if (count < 0)
        return "<frame withheld: " + std::to_string(length) + " bytes>";

    // Redact every "value" member of a text that names the key: over-redacting
    // a ChangeConfiguration costs nothing, leaking the password does.
    std::string copy;
    size_t copied = 0;
    for (int i = 0; i + 1 < count; i++) {
        const JsonToken &key = tokens[i];
        const JsonToken &value = tokens[i + 1];
        if (key.size == 1 && isStringEqualIgnoringCase(text, key, "value") && (value.type == JSON_STRING || value.type == JSON_PRIMITIVE)) {
            copy.append(text + copied, value.start - copied);
            copy.append("***");
            copied = static_cast<size_t>(value.end);
        }
    }
    copy.append(text + copied);
    return copy;
}
