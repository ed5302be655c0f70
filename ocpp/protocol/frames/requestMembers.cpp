/*
 * Turns a request payload into tokens and looks members up in them. tokenizeRequest must succeed
 * first; the lookups then cut values out of request.text by token offsets, so text and tokens have
 * to stay unchanged together.
 */
#include "frames/requestMembers.h"

#include <cstring>

#include "logging.h"

bool tokenizeRequest(const char *payload, RequestTokens &request)
{
    // The action name before the object is skipped: Reset",{"type":"Soft"} leaves {"type":"Soft"}.
    // A null payload or one without a brace becomes empty text.
    const char *object = payload ? strchr(payload, '{') : nullptr;
    request.text = object ? object : "";
    request.tokens.assign(REQUEST_TOKEN_MAX, JsonToken{});
    JsonTokenizer tokenizer;
    jsonTokenizerInit(&tokenizer);
    request.count = jsonTokenize(&tokenizer, request.text.c_str(), request.text.size(), request.tokens.data(),
                                 REQUEST_TOKEN_MAX);
    if (request.count < 0) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Failed to parse JSON: %d\n", request.count);
        return false;
    }
    if (request.count < 1 || request.tokens[0].type != JSON_OBJECT) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Object expected\n");
        return false;
    }
    return true;
}

static std::string tokenText(const RequestTokens &request, const JsonToken &token)
{
    return request.text.substr(token.start, token.end - token.start);
}

bool requestMemberText(const RequestTokens &request, const char *key, std::string &value)
{
    // A failed tokenizing leaves count at zero or below, and then the tokens are not searched.
    int index = request.count > 0 ? jsonFindLastValue(request.text.c_str(), request.tokens.data(), request.count, key)
                                  : -1;
    if (index < 0)
        return false;
    value = tokenText(request, request.tokens[index]);
    return true;
}

bool requestMemberStrings(const RequestTokens &request, const char *key, std::vector<std::string> &values)
{
    int index = request.count > 0 ? jsonFindLastValue(request.text.c_str(), request.tokens.data(), request.count, key)
                                  : -1;
    if (index < 0 || request.tokens[index].type != JSON_ARRAY)
        return false;
    const JsonToken &array = request.tokens[index];
    // Cleared only once the array is found, so a false return leaves the caller's values
    // untouched.
    values.clear();
    // Only the array's own elements: a nested container's tokens are skipped whole.
    for (int i = index + 1; i < request.count && request.tokens[i].start < array.end;) {
        const JsonToken &element = request.tokens[i];
        if (element.type == JSON_STRING)
            values.push_back(tokenText(request, element));
        // Tokens starting before the element's end lie inside it. For ["a",["b"],"c"] the inner
        // array skips "b", and the result is a, c.
        int next = i + 1;
        while (next < request.count && request.tokens[next].start < element.end)
            next++;
        i = next;
    }
    return true;
}
