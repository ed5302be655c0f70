/*
 * Reads members out of a flat token array in which a container is followed by its contents, so
 * nesting is recovered by comparing byte ranges. A tokenize call fills a RequestObject, and a
 * MemberReader built on it finds keys, checks types and converts the token text. The accessors
 * that demand a type return a fallback on failure and keep the first problem in error_, so a
 * handler can read all its members and test ok() once. The reader holds a reference to the
 * RequestObject, which must outlive it together with the text.
 */
#include "frames/memberReader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "json/jsonString.h"
#include "logging.h"

namespace {

// Index of the token after token i and everything inside it.
int nextSibling(const RequestObject &request, int i)
{
    // Tokens stand in text order, so the first one that starts at or after the end of token i lies
    // outside it. In {"a":[1,2],"b":3} the list is token 2, its elements are 3 and 4, and the
    // result is 5.
    int next = i + 1;
    while (next < request.count && request.tokens[next].start < request.tokens[i].end)
        next++;
    return next;
}

// Tokenizes text into request with room for tokenRoom tokens.
bool tokenizeWithRoom(const char *text, RequestObject &request, size_t tokenRoom)
{
    request.text = text ? text : "";
    request.tokens.assign(tokenRoom, JsonToken{});
    JsonTokenizer tokenizer;
    jsonTokenizerInit(&tokenizer);
    request.count = jsonTokenize(&tokenizer, request.text, strlen(request.text), request.tokens.data(),
                                 static_cast<unsigned>(tokenRoom));
    if (request.count < 0) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Failed to parse JSON: %d\n", request.count);
        // A count of 0 marks the object as unreadable for requestObjectReadable and the
        // MemberReader constructor.
        request.count = 0;
        return false;
    }
    if (request.count < 1 || request.tokens[0].type != JSON_OBJECT) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Object expected\n");
        request.count = 0;
        return false;
    }
    return true;
}

}  // namespace

bool tokenizeRequestObject(const char *text, RequestObject &request)
{
    return tokenizeWithRoom(text, request, REQUEST_TOKEN_MAX);
}

bool tokenizeWholeObject(const char *text, RequestObject &request)
{
    // Every token but the first takes two bytes at least, with its separator.
    return tokenizeWithRoom(text, request, (text ? strlen(text) : 0) / 2 + 2);
}

bool requestObjectReadable(const RequestObject &request, const char *action)
{
    if (request.count >= 1)
        return true;
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "%s: request not readable\n", action);
    return false;
}

MemberReader::MemberReader(const RequestObject &request) : request_(request)
{
    // Recorded before any lookup, so that the error names the real cause and not the first key
    // that find misses.
    if (request_.count < 1)
        error_ = "request not readable";
}

int MemberReader::find(const char *key) const
{
    int found = -1;
    // i moves from key to key, with the value at i + 1. Stepping to the value's sibling jumps over
    // nested contents, so a key of an inner object cannot match. The scan goes on after a match,
    // which lets the last of several equal keys win.
    for (int i = 1; i + 1 < request_.count; i = nextSibling(request_, i + 1))
        if (jsonKeyEquals(request_.text, &request_.tokens[i], key) == 0)
            found = i + 1;
    return found;
}

std::string MemberReader::tokenText(int index) const
{
    const JsonToken &token = request_.tokens[index];
    return std::string(request_.text + token.start, token.end - token.start);
}

bool MemberReader::isNull(int index) const
{
    return request_.tokens[index].type == JSON_PRIMITIVE && tokenText(index) == "null";
}

void MemberReader::fail(const char *key, const char *problem)
{
    if (error_.empty())
        error_ = std::string(key) + " " + problem;
}

// Shared gate of the typed accessors: the index of the value, or -1 with the failure recorded.
// null is itself a primitive token, so without the isNull test it would pass as a number here.
int MemberReader::require(const char *key, JsonTokenType type, const char *kind)
{
    int index = find(key);
    if (index < 0) {
        fail(key, "missing");
        return -1;
    }
    if (request_.tokens[index].type != type || isNull(index)) {
        fail(key, kind);
        return -1;
    }
    return index;
}

std::string MemberReader::text(const char *key)
{
    int index = require(key, JSON_STRING, "is not a string");
    return index < 0 ? std::string() : tokenText(index);
}

std::string MemberReader::decodedText(const char *key)
{
    std::string decoded;
    int index = require(key, JSON_STRING, "is not a string");
    if (index >= 0 && !jsonDecodeString(tokenText(index), decoded))
        fail(key, "holds a zero byte or a lone surrogate");
    return decoded;
}

// The min returned on failure is also a legal value, so only ok() tells the two apart.
int MemberReader::integer(const char *key, int min, int max)
{
    int index = require(key, JSON_PRIMITIVE, "is not an integer");
    if (index < 0)
        return min;
    std::string digits = tokenText(index);
    char *end = nullptr;
    // strtol reports overflow through errno and does not clear it, so an old ERANGE would reject a
    // good number.
    errno = 0;
    long number = strtol(digits.c_str(), &end, 10);
    // Text such as true, 1.5 or 1e3 stops strtol before the terminator and is refused.
    if (digits.empty() || *end != '\0' || errno == ERANGE) {
        fail(key, "is not an integer");
        return min;
    }
    // Compared as a long, before the cast, so a value too large for int cannot wrap into the
    // range.
    if (number < min || number > max) {
        fail(key, "is out of range");
        return min;
    }
    return static_cast<int>(number);
}

std::vector<std::string> MemberReader::optionalStrings(const char *key)
{
    std::vector<std::string> values;
    int index = find(key);
    if (index < 0 || isNull(index))
        return values;
    if (request_.tokens[index].type != JSON_ARRAY) {
        fail(key, "is not a list");
        return values;
    }
    // Stepping by sibling up to end visits the direct elements only; strings inside a nested list
    // are not collected.
    int end = nextSibling(request_, index);
    for (int i = index + 1; i < end; i = nextSibling(request_, i))
        if (request_.tokens[i].type == JSON_STRING)
            values.push_back(tokenText(i));
    return values;
}

double MemberReader::number(const char *key, double min, double max)
{
    int index = require(key, JSON_PRIMITIVE, "is not a number");
    if (index < 0)
        return min;
    std::string digits = tokenText(index);
    char *end = nullptr;
    // A NaN would slip through both range comparisons below, which is one more reason for the
    // isfinite test.
    double number = strtod(digits.c_str(), &end);
    if (digits.empty() || *end != '\0') {
        fail(key, "is not a number");
        return min;
    }
    // Beyond a double strtod gives infinity, which no range holds.
    if (!std::isfinite(number) || number < min || number > max) {
        fail(key, "is out of range");
        return min;
    }
    return number;
}

// Copies the tokens of one value, so that the value becomes tokens[0] and the result has the
// layout a MemberReader expects. The offsets still count from the start of the whole request text,
// which is shared.
RequestObject MemberReader::part(int index) const
{
    RequestObject inner;
    inner.text = request_.text;
    inner.tokens.assign(request_.tokens.begin() + index, request_.tokens.begin() + nextSibling(request_, index));
    inner.count = static_cast<int>(inner.tokens.size());
    return inner;
}

bool MemberReader::object(const char *key, RequestObject &inner)
{
    int index = require(key, JSON_OBJECT, "is not an object");
    if (index < 0)
        return false;
    inner = part(index);
    return true;
}

bool MemberReader::objects(const char *key, std::vector<RequestObject> &elements)
{
    int index = require(key, JSON_ARRAY, "is not a list");
    if (index < 0)
        return false;
    // Cleared only once the member is known to be a list. If a later element is not an object, the
    // ones before it stay in elements, so the caller must go by the result.
    elements.clear();
    int end = nextSibling(request_, index);
    for (int i = index + 1; i < end; i = nextSibling(request_, i)) {
        if (request_.tokens[i].type != JSON_OBJECT) {
            fail(key, "holds a value that is not an object");
            return false;
        }
        elements.push_back(part(i));
    }
    return true;
}

bool MemberReader::has(const char *key) const
{
    int index = find(key);
    return index >= 0 && !isNull(index);
}

// Leaves error_ alone, which makes it fit for probing optional members; a null comes back as the
// text null.
bool MemberReader::written(const char *key, std::string &value) const
{
    int index = find(key);
    if (index < 0)
        return false;
    value = tokenText(index);
    return true;
}

bool readMemberObject(const MemberReader &members, const char *key, std::string &text, RequestObject &inner)
{
    // The value is copied and tokenized afresh, so inner's offsets count from the start of text,
    // which must stay unchanged while inner is in use.
    if (members.written(key, text) && tokenizeRequestObject(text.c_str(), inner))
        return true;
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "%s is not an object\n", key);
    return false;
}
