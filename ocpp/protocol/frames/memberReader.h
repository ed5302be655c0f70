// The members of a central-system request, read alike by every handler. The
// dispatcher tokenizes the request object once; a handler reads its members
// through a MemberReader, which remembers the first member that was missing
// or wrong, so the handler either has all it needs or answers with one error.
#pragma once

#include <string>
#include <vector>

#include "json/jsonTokenizer.h"

enum { REQUEST_TOKEN_MAX = 128 };

// A request object: tokens[0] is the object, the others lie inside it; all
// are byte ranges of text. count is 0 when the object could not be read.
struct RequestObject {
    const char *text = "";
    std::vector<JsonToken> tokens;
    int count = 0;
};

// Tokenizes the object at text with room for REQUEST_TOKEN_MAX tokens. False,
// logged, when it is not a readable object.
bool tokenizeRequestObject(const char *text, RequestObject &request);

// The same with room for every token the text can hold, for a request whose
// members may not fit the handlers' room (a charging profile's periods).
bool tokenizeWholeObject(const char *text, RequestObject &request);

// For a request without members: whether its object is readable; logged with
// the action's name when not.
bool requestObjectReadable(const RequestObject &request, const char *action);

class MemberReader {
public:
    // An object that could not be read is the first failure.
    explicit MemberReader(const RequestObject &request);

    // A string member, without its quotes; "" after recording the failure.
    std::string text(const char *key);
    // A string member with its escapes decoded; a \u0000 is a failure.
    std::string decodedText(const char *key);
    // An integer member within [min, max]; min after recording the failure.
    // Used by the requests that carry a connector, reservation or list number.
    int integer(const char *key, int min, int max);
    // An optional array of strings: absent or null gives none; non-string
    // elements are skipped; any other value is a failure.
    std::vector<std::string> optionalStrings(const char *key);
    // A number member within [min, max]; min after recording the failure.
    double number(const char *key, double min, double max);
    // An object member as a request object of its own, over the same text;
    // false after recording the failure.
    bool object(const char *key, RequestObject &inner);
    // An array member whose elements are all objects; false after recording the failure.
    bool objects(const char *key, std::vector<RequestObject> &elements);
    // Whether the member is there with a value other than null.
    bool has(const char *key) const;
    // Any member's value as written (a string without its quotes); false when absent.
    bool written(const char *key, std::string &value) const;

    bool ok() const { return error_.empty(); }
    // "<key> missing", "<key> is not a string", ... of the first failure.
    const std::string &error() const { return error_; }

private:
    // Index of the value token of the last top-level member named key, or -1.
    int find(const char *key) const;
    int require(const char *key, JsonTokenType type, const char *kind);
    bool isNull(int index) const;
    std::string tokenText(int index) const;
    void fail(const char *key, const char *problem);
    RequestObject part(int index) const;

    const RequestObject &request_;
    std::string error_;
};

// The object member key of members, tokenized into inner; text keeps the
// characters inner points into. False, logged, when it is missing or not an object.
bool readMemberObject(const MemberReader &members, const char *key, std::string &text, RequestObject &inner);
