#include "json/jsonTokenizer.h"

#include <cstring>

#include "logging.h"

namespace {

enum StringByte : uint8_t { STRING_PLAIN, STRING_QUOTE, STRING_BACKSLASH, STRING_CONTROL, STRING_NON_ASCII };

// What a UTF-8 lead byte needs after it: continuation bytes 0x80-0xBF, the
// first of them narrowed so that no overlong form, surrogate or code point
// above U+10FFFF passes. following 0: not a lead byte.
struct Utf8Lead {
    uint8_t following;
    uint8_t firstLow;
    uint8_t firstHigh;
};

struct ByteTables {
    uint8_t stringByte[256];
    bool blank[256];
    int8_t hexDigit[256];  // -1 for no hexadecimal digit
    Utf8Lead utf8Lead[256];
};

constexpr ByteTables makeTables()
{
    ByteTables t{};
    for (int c = 0; c < 256; c++) {
        t.stringByte[c] = c < 0x20 ? STRING_CONTROL : c >= 0x80 ? STRING_NON_ASCII : STRING_PLAIN;
        t.blank[c] = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        t.hexDigit[c] = c >= '0' && c <= '9' ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
        uint8_t following = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : 0;
        t.utf8Lead[c] = {following, 0x80, 0xBF};
    }
    t.stringByte['"'] = STRING_QUOTE;
    t.stringByte['\\'] = STRING_BACKSLASH;
    t.utf8Lead[0xE0].firstLow = 0xA0;
    t.utf8Lead[0xED].firstHigh = 0x9F;
    t.utf8Lead[0xF0].firstLow = 0x90;
    t.utf8Lead[0xF4].firstHigh = 0x8F;
    return t;
}

constexpr ByteTables tables = makeTables();

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

const uint64_t byteLanes = 0x0101010101010101ULL;

// Index of the first byte in text order whose lane in mask is not zero.
unsigned firstMarkedByte(uint64_t mask)
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return static_cast<unsigned>(__builtin_ctzll(mask)) / 8;
#else
    return static_cast<unsigned>(__builtin_clzll(mask)) / 8;
#endif
}

// Where a resumed call goes on.
enum ResumeAt { RESUME_VALUE, RESUME_KEY, RESUME_END };

// One pass over the text. The open containers are kept on a stack, so closing
// one costs the same however many tokens came before it; the walk's position,
// token count and stack stay local to run().
class Tokenizer {
public:
    // The text ends at its length or at its first zero byte.
    Tokenizer(const char *text, size_t length, JsonToken *tokens, unsigned int tokenCount)
        : bytes(reinterpret_cast<const unsigned char *>(text)), length(text ? strnlen(text, length) : 0),
          tokens(tokens), tokenCount(tokenCount)
    {
    }

    int run(JsonTokenizer *state);

private:
    const unsigned char *bytes;
    size_t length;
    JsonToken *tokens;
    unsigned int tokenCount;

    bool atEnd(size_t at) const { return at >= length; }
    ResumeAt resume(const JsonTokenizer *state, int32_t *open, int &depth) const;
    bool take(uint32_t &next, int32_t type, size_t start, int32_t end) const;
    int scalar(size_t position, int32_t &type, size_t &end) const;
    // Compact text has no blanks: the first byte decides most of the time.
    size_t skipBlanks(size_t at) const
    {
        return at >= length || !tables.blank[bytes[at]] ? at : skipBlankRun(at);
    }
    size_t skipBlankRun(size_t at) const;
    size_t skipPlainStringBytes(size_t at) const;
    // Most strings hold no escape and no byte above 0x7F: those are done here.
    int stringEnd(size_t opening, size_t &closing) const
    {
        size_t at = skipPlainStringBytes(opening + 1);
        if (at < length && bytes[at] == '"') {
            closing = at;
            return 0;
        }
        return stringEndAfter(at, closing);
    }
    int stringEndAfter(size_t at, size_t &closing) const;
    uint64_t word(size_t at) const
    {
        uint64_t lanes;
        memcpy(&lanes, bytes + at, sizeof lanes);
        return lanes;
    }
    int escape(size_t &at) const;
    int unicodeEscape(size_t at, unsigned &code) const;
    int utf8Sequence(size_t &at) const;
    int numberEnd(size_t at, size_t &end) const;
    int digits(size_t &at) const;
    int literalEnd(size_t at, const char *literal, size_t literalLength, size_t &end) const;
};

int Tokenizer::run(JsonTokenizer *state)
{
    int32_t open[JSON_NESTING_MAX];
    int depth = 0;
    uint32_t next = state->nextToken;
    size_t position = state->position;
    // The token the next value counts as a child: the open array, the key
    // awaiting its value, or -1 for the root.
    int32_t enclosing = state->enclosing;
    ResumeAt resumeAt = resume(state, open, depth);
    bool keyNext = resumeAt == RESUME_KEY;
    bool rootDone = resumeAt == RESUME_END;
    int result = 0;
    while (!rootDone) {
        position = skipBlanks(position);
        if (atEnd(position)) {
            result = JSON_ERROR_PART;
            break;
        }
        if (keyNext) {
            // A member: its key and colon first, then its value below.
            enclosing = open[depth - 1];
            if (bytes[position] != '"') {
                result = JSON_ERROR_INVAL;
                break;
            }
            size_t closing;
            result = stringEnd(position, closing);
            if (result < 0)
                break;
            if (!take(next, JSON_STRING, position + 1, static_cast<int32_t>(closing))) {
                result = JSON_ERROR_NOMEM;
                break;
            }
            tokens[enclosing].size++;
            position = closing + 1;
            if (atEnd(position) || bytes[position] != ':')
                position = skipBlanks(position);
            if (atEnd(position) || bytes[position] != ':') {
                result = atEnd(position) ? JSON_ERROR_PART : JSON_ERROR_INVAL;
                break;
            }
            position = skipBlanks(position + 1);
            if (atEnd(position)) {
                result = JSON_ERROR_PART;
                break;
            }
            keyNext = false;
            enclosing = static_cast<int32_t>(next) - 1;
        }
        unsigned char c = bytes[position];
        if (c == '{' || c == '[') {
            if (depth == JSON_NESTING_MAX) {
                logStandard(LOG_COLOUR_ERR, LOG_ERR, "JSON text nested deeper than %d levels at byte %zu, refused\n",
                            JSON_NESTING_MAX, position);
                result = JSON_ERROR_INVAL;
                break;
            }
            int32_t type = c == '{' ? JSON_OBJECT : JSON_ARRAY;
            if (!take(next, type, position, -1)) {
                result = JSON_ERROR_NOMEM;
                break;
            }
            if (enclosing != -1)
                tokens[enclosing].size++;
            enclosing = static_cast<int32_t>(next) - 1;
            open[depth++] = enclosing;
            position = skipBlanks(position + 1);
            if (atEnd(position) || bytes[position] != (type == JSON_OBJECT ? '}' : ']')) {
                keyNext = type == JSON_OBJECT;
                continue;
            }
            // An empty container: closed below like any other.
        } else {
            int32_t type;
            size_t end;
            result = scalar(position, type, end);
            if (result < 0)
                break;
            size_t start = type == JSON_STRING ? position + 1 : position;
            if (!take(next, type, start, static_cast<int32_t>(end))) {
                result = JSON_ERROR_NOMEM;
                break;
            }
            if (enclosing != -1)
                tokens[enclosing].size++;
            position = type == JSON_STRING ? end + 1 : end;
        }
        // After a value: close containers until a comma leads to the next value.
        while (depth > 0) {
            if (atEnd(position)) {
                result = JSON_ERROR_PART;
                break;
            }
            int32_t top = open[depth - 1];
            bool inObject = tokens[top].type == JSON_OBJECT;
            c = bytes[position];
            if (c == ',') {
                position++;
                enclosing = top;
                keyNext = inObject;
                break;
            }
            if (c == (inObject ? '}' : ']')) {
                tokens[top].end = static_cast<int32_t>(position + 1);
                depth--;
                position++;
            } else if (tables.blank[c]) {
                position = skipBlankRun(position);
            } else {
                result = JSON_ERROR_INVAL;
                break;
            }
        }
        if (result < 0)
            break;
        rootDone = depth == 0;
    }
    if (result == 0) {
        // Nothing but blanks may follow the root value.
        position = skipBlanks(position);
        result = atEnd(position) ? static_cast<int>(next) : JSON_ERROR_INVAL;
    }
    state->position = static_cast<uint32_t>(position);
    state->nextToken = next;
    state->enclosing = result < 0 ? enclosing : -1;
    return result;
}

// A state that already holds tokens goes on where its last call stopped for
// want of tokens: at the start of a value or of a key (enclosing is then the
// object itself).
ResumeAt Tokenizer::resume(const JsonTokenizer *state, int32_t *open, int &depth) const
{
    if (state->nextToken == 0)
        return RESUME_VALUE;
    for (uint32_t i = 0; i < state->nextToken && depth < JSON_NESTING_MAX; i++)
        if ((tokens[i].type == JSON_OBJECT || tokens[i].type == JSON_ARRAY) && tokens[i].end == -1)
            open[depth++] = static_cast<int32_t>(i);
    if (depth == 0)
        return RESUME_END;
    int32_t top = open[depth - 1];
    return tokens[top].type == JSON_OBJECT && state->enclosing == top ? RESUME_KEY : RESUME_VALUE;
}

bool Tokenizer::take(uint32_t &next, int32_t type, size_t start, int32_t end) const
{
    if (next >= tokenCount)
        return false;
    JsonToken &token = tokens[next++];
    token.type = type;
    token.start = static_cast<int32_t>(start);
    token.end = end;
    token.size = 0;
    return true;
}

// A string, number or literal at the position: its type and where it ends (for
// a string its closing quote). What may follow is up to the caller.
int Tokenizer::scalar(size_t position, int32_t &type, size_t &end) const
{
    type = JSON_PRIMITIVE;
    switch (bytes[position]) {
    case '"':
        type = JSON_STRING;
        return stringEnd(position, end);
    case 't':
        return literalEnd(position, "true", 4, end);
    case 'f':
        return literalEnd(position, "false", 5, end);
    case 'n':
        return literalEnd(position, "null", 4, end);
    default:
        return numberEnd(position, end);
    }
}

// Indentation and string contents are most of the bytes of a frame: both are
// passed over eight bytes at a time while no byte in them needs a closer look.
// The run starts with the blank at at; in pretty text a line break and spaces.
size_t Tokenizer::skipBlankRun(size_t at) const
{
    do {
        at++;
        while (at + 8 <= length) {
            uint64_t other = word(at) ^ (byteLanes * ' ');
            if (other) {
                at += firstMarkedByte(other);
                break;
            }
            at += 8;
        }
    } while (at < length && tables.blank[bytes[at]]);
    return at;
}

inline size_t Tokenizer::skipPlainStringBytes(size_t at) const
{
    while (at + 8 <= length) {
        uint64_t lanes = word(at);
        uint64_t quote = lanes ^ (byteLanes * '"');
        uint64_t backslash = lanes ^ (byteLanes * '\\');
        // High bit of a byte that is a quote, a backslash, below 0x20 or above
        // 0x7F; a borrow may mark bytes above a marked one, never below.
        uint64_t marked = (((quote - byteLanes) & ~quote) | ((backslash - byteLanes) & ~backslash) |
                           (lanes - byteLanes * 0x20) | lanes) &
                          (byteLanes * 0x80);
        if (marked)
            return at + firstMarkedByte(marked);
        at += 8;
    }
    while (at < length && tables.stringByte[bytes[at]] == STRING_PLAIN)
        at++;
    return at;
}

// The closing quote of a string whose plain bytes end at at.
int Tokenizer::stringEndAfter(size_t at, size_t &closing) const
{
    for (;; at = skipPlainStringBytes(at)) {
        if (at >= length)
            return JSON_ERROR_PART;
        int result = 0;
        switch (tables.stringByte[bytes[at]]) {
        case STRING_QUOTE:
            closing = at;
            return 0;
        case STRING_BACKSLASH:
            result = escape(at);
            break;
        case STRING_CONTROL:
            return JSON_ERROR_INVAL;  // raw control bytes are not JSON
        default:
            result = utf8Sequence(at);
            break;
        }
        if (result < 0)
            return result;
    }
}

// The escape at the backslash; at moves past it. Escapes stay undecoded in the
// token, but a \u escape must name a character: surrogates only in pairs.
int Tokenizer::escape(size_t &at) const
{
    if (atEnd(at + 1))
        return JSON_ERROR_PART;
    switch (bytes[at + 1]) {
    case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
        at += 2;
        return 0;
    case 'u':
        break;
    default:
        return JSON_ERROR_INVAL;
    }
    unsigned code = 0;
    int result = unicodeEscape(at + 2, code);
    if (result < 0)
        return result;
    at += 6;
    if (code >= 0xDC00 && code <= 0xDFFF)
        return JSON_ERROR_INVAL;
    if (code < 0xD800 || code > 0xDBFF)
        return 0;
    if (atEnd(at) || atEnd(at + 1))
        return JSON_ERROR_PART;
    if (bytes[at] != '\\' || bytes[at + 1] != 'u')
        return JSON_ERROR_INVAL;
    result = unicodeEscape(at + 2, code);
    if (result < 0)
        return result;
    at += 6;
    return code >= 0xDC00 && code <= 0xDFFF ? 0 : JSON_ERROR_INVAL;
}

// Four hexadecimal digits from at.
int Tokenizer::unicodeEscape(size_t at, unsigned &code) const
{
    code = 0;
    for (size_t i = 0; i < 4; i++) {
        if (atEnd(at + i))
            return JSON_ERROR_PART;
        int digit = tables.hexDigit[bytes[at + i]];
        if (digit < 0)
            return JSON_ERROR_INVAL;
        code = code * 16 + static_cast<unsigned>(digit);
    }
    return 0;
}

// A well-formed UTF-8 sequence from its lead byte at; at moves past it.
int Tokenizer::utf8Sequence(size_t &at) const
{
    const Utf8Lead &lead = tables.utf8Lead[bytes[at]];
    if (lead.following == 0)
        return JSON_ERROR_INVAL;
    unsigned char low = lead.firstLow;
    unsigned char high = lead.firstHigh;
    for (size_t i = 1; i <= lead.following; i++) {
        if (atEnd(at + i))
            return JSON_ERROR_PART;
        unsigned char next = bytes[at + i];
        if (next < low || next > high)
            return JSON_ERROR_INVAL;
        low = 0x80;
        high = 0xBF;
    }
    at += lead.following + 1u;
    return 0;
}

// -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?; what may follow is up
// to the grammar ("01" and "12ab" fail there).
int Tokenizer::numberEnd(size_t at, size_t &end) const
{
    if (bytes[at] == '-')
        at++;
    int result = 0;
    if (at < length && bytes[at] == '0')
        at++;
    else
        result = digits(at);
    if (result == 0 && at < length && bytes[at] == '.')
        result = digits(++at);
    if (result == 0 && at < length && (bytes[at] == 'e' || bytes[at] == 'E')) {
        at++;
        if (at < length && (bytes[at] == '+' || bytes[at] == '-'))
            at++;
        result = digits(at);
    }
    end = at;
    return result;
}

// One digit or more from at; at moves past them.
int Tokenizer::digits(size_t &at) const
{
    if (atEnd(at))
        return JSON_ERROR_PART;
    if (!isDigit(bytes[at]))
        return JSON_ERROR_INVAL;
    while (at < length && isDigit(bytes[at]))
        at++;
    return 0;
}

int Tokenizer::literalEnd(size_t at, const char *literal, size_t literalLength, size_t &end) const
{
    if (at + literalLength <= length && memcmp(bytes + at, literal, literalLength) == 0) {
        end = at + literalLength;
        return 0;
    }
    for (; *literal; literal++, at++) {
        if (atEnd(at))
            return JSON_ERROR_PART;
        if (bytes[at] != static_cast<unsigned char>(*literal))
            return JSON_ERROR_INVAL;
    }
    end = at;
    return 0;
}

}  // namespace

void jsonTokenizerInit(JsonTokenizer *state)
{
    state->position = 0;
    state->nextToken = 0;
    state->enclosing = -1;
}

int jsonTokenize(JsonTokenizer *state, const char *text, size_t length, JsonToken *tokens, unsigned int tokenCount)
{
    return Tokenizer(text, length, tokens, tokenCount).run(state);
}

int jsonKeyEquals(const char *text, const JsonToken *token, const char *key)
{
    size_t keyLength = strlen(key);
    if (token->type == JSON_STRING && static_cast<size_t>(token->end - token->start) == keyLength &&
        strncmp(text + token->start, key, keyLength) == 0)
        return 0;
    return -1;
}

int jsonFindLastValue(const char *text, const JsonToken *tokens, int count, const char *key)
{
    int found = -1;
    for (int i = 1; i + 1 < count; i++)
        if (tokens[i].size == 1 && jsonKeyEquals(text, &tokens[i], key) == 0)
            found = i + 1;
    return found;
}

void jsonCopyToken(const char *text, const JsonToken *token, char *dest, size_t destSize)
{
    if (destSize == 0)
        return;
    size_t length = token->end > token->start ? static_cast<size_t>(token->end - token->start) : 0;
    if (length > destSize - 1)
        length = destSize - 1;
    memcpy(dest, text + token->start, length);
    dest[length] = '\0';
}
