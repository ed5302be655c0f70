// Strict (RFC 8259) flat JSON tokenizer: fills a caller's token array with byte
// ranges into the caller's text; copies and allocates nothing. Text that is not
// JSON (bad structure, numbers or literals, control bytes or invalid UTF-8 in a
// string, containers nested deeper than JSON_NESTING_MAX) is refused, since the
// tokens end up in answers and logs.
#pragma once

#include <cstddef>
#include <cstdint>

enum JsonTokenType {
    JSON_UNDEFINED = 0,
    JSON_OBJECT = 1,
    JSON_ARRAY = 2,
    JSON_STRING = 3,
    JSON_PRIMITIVE = 4
};

// Deeper than any OCPP message or state file; a deeper text is refused with a log line.
#define JSON_NESTING_MAX 64

enum JsonTokenizeError {
    JSON_ERROR_NOMEM = -1,  // token array too small
    JSON_ERROR_INVAL = -2,  // not JSON: invalid byte, value or structure, or nested too deep
    JSON_ERROR_PART = -3    // text ends before its value is complete (empty text included)
};

struct JsonToken {
    int32_t type;
    int32_t start;
    int32_t end;
    int32_t size;
};

// Where the last call stopped: a call after JSON_ERROR_NOMEM goes on with a
// larger array holding the same tokens.
struct JsonTokenizer {
    uint32_t position;
    uint32_t nextToken;
    int32_t enclosing;  // the token the next value belongs to, -1 for none
};

void jsonTokenizerInit(JsonTokenizer *state);
// The number of tokens, or a JsonTokenizeError; tokens taken before an error
// stay in the array (nextToken of the state counts them).
int jsonTokenize(JsonTokenizer *state, const char *text, size_t length, JsonToken *tokens, unsigned int tokenCount);
int jsonKeyEquals(const char *text, const JsonToken *token, const char *key);

// Index of the value of the last member named key anywhere in the text, or -1.
// Only a string token with one child (a key) and a token after it counts, so a
// string value equal to the key is never taken for the key.
int jsonFindLastValue(const char *text, const JsonToken *tokens, int count, const char *key);

// Copies the token's bytes (a string without its quotes) into dest, cut to destSize - 1.
void jsonCopyToken(const char *text, const JsonToken *token, char *dest, size_t destSize);
