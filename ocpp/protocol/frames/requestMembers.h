// Members of a central-system request, read alike by every handler: the
// request object is tokenized with room for 128 tokens and each member is
// found by its key wherever it stands; when a key occurs twice the last wins.
#pragma once

#include <string>
#include <vector>

#include "json/jsonTokenizer.h"

enum { REQUEST_TOKEN_MAX = 128 };

struct RequestTokens {
    std::string text;  // the request object
    std::vector<JsonToken> tokens;
    int count = 0;     // tokens found; negative when the request could not be read
};

// Tokenizes the object of a dispatched payload (the action name, its closing
// quote, a comma and the object). False, logged, when it is not a readable object.
bool tokenizeRequest(const char *payload, RequestTokens &request);

// The value text of the member named key (a string without its quotes, any
// other value as written); false when the request has no such member.
bool requestMemberText(const RequestTokens &request, const char *key, std::string &value);

// The member's value is an array: its string elements, in order, each whole.
// False when the member is missing or not an array; non-string elements are skipped.
bool requestMemberStrings(const RequestTokens &request, const char *key, std::vector<std::string> &values);
