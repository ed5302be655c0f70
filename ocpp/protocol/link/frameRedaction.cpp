/*
 * Prepares message text and locations for the log by replacing credentials with "***". Two cheap
 * text searches decide whether a message needs work at all; if so, it is tokenized and copied
 * piece by piece with the matching values swapped out. A message that cannot be tokenized is
 * replaced by a note of its length.
 */
#include "link/frameRedaction.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "json/jsonString.h"
#include "json/jsonTokenizer.h"

namespace {

const char secretKey[] = "AuthorizationKey";

// Tries the name at each offset, ignoring case; strncasecmp stops at the zero byte, so offsets
// near the end do not read past it.
bool namesSecretKey(const char *text)
{
    size_t keyLength = sizeof secretKey - 1;
    for (const char *at = text; *at; at++)
        if (strncasecmp(at, secretKey, keyLength) == 0)
            return true;
    return false;
}

// A download or upload location may carry a user and password before an "@".
bool mayNameUserInfo(const char *text)
{
    return strstr(text, "\"location\"") && strchr(text, '@');
}

// The contents of a JSON string for the log: quotes, backslashes and control characters escaped.
std::string writtenForLog(const std::string &text)
{
    std::string written;
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            written += '\\';
            written += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            snprintf(escape, sizeof escape, "\\u%04x", c);
            written += escape;
        } else {
            written += static_cast<char>(c);
        }
    }
    return written;
}

// The logged contents of a "location" string: its user-info as "***", or all
// of it when it cannot be decoded.
std::string locationContentsForLog(const std::string &written)
{
    std::string location;
    if (!jsonDecodeString(written, location))
        return "***";
    std::string logged = locationForLog(location);
    // An unchanged location keeps its original spelling; a changed one was decoded and has to be
    // escaped again to fit between its quotes.
    return logged == location ? written : writtenForLog(logged);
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
    bool secret = namesSecretKey(text);
    if (!secret && !mayNameUserInfo(text))
        return text;

    size_t length = strlen(text);
    // Enough for complete JSON, which has at most (length + 1) / 2 tokens: [1,1] takes 5 bytes and
    // 3 tokens.
    std::vector<JsonToken> tokens(length / 2 + 8);
    JsonTokenizer tokenizer;
    jsonTokenizerInit(&tokenizer);
    int count = jsonTokenize(&tokenizer, text, length, tokens.data(), static_cast<unsigned>(tokens.size()));
    if (count < 0)
        return "<frame withheld: " + std::to_string(length) + " bytes>";

    // Redact every "value" member of a text that names the key: over-redacting
    // a ChangeConfiguration costs nothing, leaking the password does.
    std::string copy;
    // Offset of the first input byte not yet copied. Tokens come in text order, so it never lies
    // beyond the next value's start.
    size_t copied = 0;
    for (int i = 0; i + 1 < count; i++) {
        const JsonToken &key = tokens[i];
        const JsonToken &value = tokens[i + 1];
        if (secret && key.size == 1 && isStringEqualIgnoringCase(text, key, "value") && (value.type == JSON_STRING || value.type == JSON_PRIMITIVE)) {
            // A string's range excludes its quotes, so "value":"abc" becomes "value":"***", while
            // a bare 12 becomes a bare ***.
            copy.append(text + copied, value.start - copied);
            copy.append("***");
            copied = static_cast<size_t>(value.end);
        } else if (key.size == 1 && isStringEqualIgnoringCase(text, key, "location") && value.type == JSON_STRING) {
            copy.append(text + copied, value.start - copied);
            copy.append(locationContentsForLog(std::string(text + value.start, text + value.end)));
            copied = static_cast<size_t>(value.end);
        }
    }
    copy.append(text + copied);
    return copy;
}

std::string locationForLog(const std::string &location)
{
    size_t scheme = location.find("://");
    if (scheme == std::string::npos)
        return location;
    size_t authority = scheme + 3;
    size_t end = location.find_first_of("/?#", authority);
    size_t at = location.rfind('@', end == std::string::npos ? std::string::npos : end);
    if (at == std::string::npos || at < authority)
        return location;
    return location.substr(0, authority) + "***" + location.substr(at);
}
