/*
 * Turns JSON text into a flat token array in one forward pass. The run loop skips blanks and lets
 * the current expectation decide which byte may come next; the parsing methods then take a token,
 * move the position and set the next expectation. A stack of token indices holds the open
 * containers, and a container's end stays -1 until its bracket closes it. Position, token count
 * and enclosing token are kept in the caller's state, so a call that ran out of tokens can be
 * continued. The functions at the end look up and copy tokens by their byte ranges.
 */
#include "jsonTokenizer.h"

#include <cstring>

#include "logging.h"

namespace {

// What the grammar allows at the next non-blank byte.
enum Expect {
    EXPECT_ROOT,
    EXPECT_VALUE,
    EXPECT_VALUE_OR_CLOSE,  // just after "["
    EXPECT_KEY,
    EXPECT_KEY_OR_CLOSE,    // just after "{"
    EXPECT_COLON,
    EXPECT_COMMA_OR_CLOSE,
    EXPECT_END
};

// Sorts bytes by how string() must treat them; a run of STRING_PLAIN bytes is skipped without
// further checks.
enum StringByte : uint8_t { STRING_PLAIN, STRING_QUOTE, STRING_BACKSLASH, STRING_CONTROL, STRING_NON_ASCII };

struct ByteTables {
    uint8_t stringByte[256];
    bool blank[256];
};

constexpr ByteTables makeTables()
{
    // Zeroed because a constexpr function could not leave the arrays uninitialised before C++20.
    ByteTables t{};
    for (int c = 0; c < 256; c++) {
        t.stringByte[c] = c < 0x20 ? STRING_CONTROL : c >= 0x80 ? STRING_NON_ASCII : STRING_PLAIN;
        t.blank[c] = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }
    // These two must follow the loop, which has marked both bytes as STRING_PLAIN.
    t.stringByte['"'] = STRING_QUOTE;
    t.stringByte['\\'] = STRING_BACKSLASH;
    return t;
}

constexpr ByteTables tables = makeTables();

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One pass over the text with a stack of the open containers, so closing one
// costs the same however many tokens came before it.
class Tokenizer {
public:
    Tokenizer(JsonTokenizer *state, const char *text, size_t length, JsonToken *tokens, unsigned int tokenCount)
        : state(state), text(text), length(length), tokens(tokens), tokenCount(tokenCount), position(state->position)
    {
        // Rebuilds the stack and the expectation, which live only as long as this object, from the
        // caller's state and tokens.
        resume();
    }

    int run();

private:
    JsonTokenizer *state;
    const char *text;
    size_t length;
    JsonToken *tokens;
    unsigned int tokenCount;
    size_t position;
    // Token indices of the open containers, outermost first; only the first depth entries are
    // valid.
    int32_t open[JSON_NESTING_MAX];
    int depth = 0;
    Expect expect = EXPECT_ROOT;

    // The text ends at its length or at its first zero byte.
    bool atEnd(size_t at) const { return at >= length || text[at] == '\0'; }
    unsigned char byteAt(size_t at) const { return static_cast<unsigned char>(text[at]); }
    int32_t innermost() const { return depth > 0 ? open[depth - 1] : -1; }
    // Looks at the token's type through its index, so the stack needs no separate record of the
    // container kind.
    bool inObject() const { return depth > 0 && tokens[open[depth - 1]].type == JSON_OBJECT; }

    void resume();
    int finish(int result);
    JsonToken *take(int32_t type, size_t start);
    void countChild(int32_t parent) { if (parent != -1) tokens[parent].size++; }
    // Reads depth, so a closing container must be popped before this is called.
    void valueDone() { expect = depth > 0 ? EXPECT_COMMA_OR_CLOSE : EXPECT_END; }

    int value();
    int openContainer(int32_t type);
    int closeContainer(int32_t type);
    int string();
    int escape(size_t &at) const;
    int unicodeEscape(size_t at, unsigned &code) const;
    int utf8Sequence(size_t &at) const;
    int number();
    int literal(const char *word);
    int primitive(size_t end);
};

// A state that already holds tokens continues where its last call stopped: that
// call stopped at the start of a value or key for want of tokens.
void Tokenizer::resume()
{
    // With no token taken, the expectation is still the root value.
    if (state->nextToken == 0)
        return;
    // Only containers can still have end -1 here, as strings and primitives get their end as soon
    // as they are taken. Going through them in index order restores the stack from the outermost
    // inwards.
    for (uint32_t i = 0; i < state->nextToken && depth < JSON_NESTING_MAX; i++)
        if ((tokens[i].type == JSON_OBJECT || tokens[i].type == JSON_ARRAY) && tokens[i].end == -1)
            open[depth++] = static_cast<int32_t>(i);
    if (depth == 0)
        expect = EXPECT_END;
    else if (inObject() && state->enclosing == innermost())
        expect = EXPECT_KEY;
    else
        expect = EXPECT_VALUE;
}

int Tokenizer::finish(int result)
{
    state->position = static_cast<uint32_t>(position);
    if (depth == 0)
        state->enclosing = -1;
    else if (inObject() && expect == EXPECT_VALUE)
        state->enclosing = static_cast<int32_t>(state->nextToken) - 1;  // the key awaiting its value
    else
        state->enclosing = innermost();
    return result;
}

// Returns null when the array is full and changes nothing then, so the caller can report
// JSON_ERROR_NOMEM and the same value can be taken again later.
JsonToken *Tokenizer::take(int32_t type, size_t start)
{
    if (state->nextToken >= tokenCount)
        return nullptr;
    JsonToken *token = &tokens[state->nextToken++];
    token->type = type;
    token->start = static_cast<int32_t>(start);
    token->end = -1;
    token->size = 0;
    return token;
}

int Tokenizer::run()
{
    for (;;) {
        // A zero byte is not blank, so this loop cannot run past it.
        while (position < length && tables.blank[byteAt(position)])
            position++;
        // Reaching the end is a success only after a complete root value. Empty or blank text
        // still expects its root and gives JSON_ERROR_PART.
        if (atEnd(position))
            return finish(expect == EXPECT_END ? static_cast<int>(state->nextToken) : JSON_ERROR_PART);
        char c = text[position];
        int result = 0;
        switch (expect) {
        case EXPECT_KEY_OR_CLOSE:
            if (c == '}') {
                result = closeContainer(JSON_OBJECT);
                break;
            }
            // fall through
        case EXPECT_KEY:
            if (c != '"')
                return finish(JSON_ERROR_INVAL);
            result = string();
            if (result == 0) {
                // Counted only after the key was taken, so a retry after JSON_ERROR_NOMEM does not
                // count it twice.
                countChild(innermost());
                expect = EXPECT_COLON;
            }
            break;
        case EXPECT_COLON:
            if (c != ':')
                return finish(JSON_ERROR_INVAL);
            position++;
            expect = EXPECT_VALUE;
            break;
        case EXPECT_VALUE_OR_CLOSE:
            if (c == ']') {
                result = closeContainer(JSON_ARRAY);
                break;
            }
            // fall through
        case EXPECT_ROOT:
        case EXPECT_VALUE:
            result = value();
            break;
        case EXPECT_COMMA_OR_CLOSE:
            if (c == ',') {
                position++;
                // After a comma a closing bracket is no longer accepted, which refuses [1,] and
                // {"a":1,}.
                expect = inObject() ? EXPECT_KEY : EXPECT_VALUE;
            } else if (c == '}' || c == ']') {
                result = closeContainer(c == '}' ? JSON_OBJECT : JSON_ARRAY);
            } else {
                result = JSON_ERROR_INVAL;
            }
            break;
        case EXPECT_END:
            result = JSON_ERROR_INVAL;  // anything after the root value
            break;
        }
        if (result < 0)
            return finish(result);
    }
}

// Takes one value and counts it as a child of its key, or of its array. For {"a":[1,2]} the tokens
// are the object (size 1), a (size 1), the array (size 2), then 1 and 2 (size 0 each). The parent
// has to be worked out first, since taking a token or opening a container changes what it is
// derived from.
int Tokenizer::value()
{
    // In an object the value belongs to its key, the token just taken.
    int32_t parent = inObject() ? static_cast<int32_t>(state->nextToken) - 1 : innermost();
    int result;
    switch (text[position]) {
    case '{':
    case '[':
        result = openContainer(text[position] == '{' ? JSON_OBJECT : JSON_ARRAY);
        if (result == 0)
            countChild(parent);
        // The value is not done yet; closeContainer sets the next expectation when the bracket
        // closes.
        return result;
    case '"': result = string(); break;
    case 't': result = literal("true"); break;
    case 'f': result = literal("false"); break;
    case 'n': result = literal("null"); break;
    case '-': case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
        result = number();
        break;
    default:
        return JSON_ERROR_INVAL;
    }
    if (result == 0) {
        countChild(parent);
        valueDone();
    }
    return result;
}

int Tokenizer::openContainer(int32_t type)
{
    // Checked before a token is taken, which keeps the index into open within its bounds: 64
    // levels pass and the 65th is refused.
    if (depth == JSON_NESTING_MAX) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "JSON text nested deeper than %d levels at byte %zu, refused\n",
                    JSON_NESTING_MAX, position);
        return JSON_ERROR_INVAL;
    }
    if (!take(type, position))
        return JSON_ERROR_NOMEM;
    open[depth++] = static_cast<int32_t>(state->nextToken) - 1;
    position++;
    expect = type == JSON_OBJECT ? EXPECT_KEY_OR_CLOSE : EXPECT_VALUE_OR_CLOSE;
    return 0;
}

int Tokenizer::closeContainer(int32_t type)
{
    // Refuses a bracket of the wrong kind, as in [1}.
    if (depth == 0 || tokens[innermost()].type != type)
        return JSON_ERROR_INVAL;
    // The end is one past the bracket, so a container's range includes both brackets, while a
    // string's range leaves out its quotes.
    tokens[innermost()].end = static_cast<int32_t>(position + 1);
    depth--;
    position++;
    valueDone();
    return 0;
}

// A key or a string value; the position is at the opening quote and, on an
// error, stays there.
int Tokenizer::string()
{
    // Scans with a local offset and moves the position only once the token is taken, so after
    // JSON_ERROR_NOMEM the whole string is scanned again from its opening quote.
    size_t at = position + 1;
    for (;;) {
        // A zero byte is classed as STRING_CONTROL and ends this loop, so comparing with the
        // length is enough.
        while (at < length && tables.stringByte[byteAt(at)] == STRING_PLAIN)
            at++;
        if (at >= length)
            return JSON_ERROR_PART;
        int result = 0;
        switch (tables.stringByte[byteAt(at)]) {
        case STRING_QUOTE: {
            JsonToken *token = take(JSON_STRING, position + 1);
            if (!token)
                return JSON_ERROR_NOMEM;
            token->end = static_cast<int32_t>(at);
            position = at + 1;
            return 0;
        }
        case STRING_BACKSLASH:
            result = escape(at);
            break;
        case STRING_CONTROL:
            // Raw control bytes are not JSON; a zero byte ends the text.
            return text[at] == '\0' ? JSON_ERROR_PART : JSON_ERROR_INVAL;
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
    switch (text[at + 1]) {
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
    // A low surrogate may not come first.
    if (code >= 0xDC00 && code <= 0xDFFF)
        return JSON_ERROR_INVAL;
    // Outside the surrogate range the escape stands alone and is complete.
    if (code < 0xD800 || code > 0xDBFF)
        return 0;
    if (atEnd(at) || atEnd(at + 1))
        return JSON_ERROR_PART;
    if (text[at] != '\\' || text[at + 1] != 'u')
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
        int digit = hexValue(text[at + i]);
        if (digit < 0)
            return JSON_ERROR_INVAL;
        // Digits arrive highest first: 00e9 goes through 0, 0, 14 and ends at 14 * 16 + 9 = 233.
        code = code * 16 + static_cast<unsigned>(digit);
    }
    return 0;
}

// A well-formed UTF-8 sequence (no overlong forms, surrogates or code points
// above U+10FFFF) from its lead byte at; at moves past it.
int Tokenizer::utf8Sequence(size_t &at) const
{
    unsigned char lead = byteAt(at);
    int more;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // The lead byte gives the number of continuation bytes. C0, C1, F5 and above, and a
    // continuation byte without a lead fall through to the refusal.
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        // For four lead bytes the second byte has a narrower range: E0 and F0 would otherwise
        // allow overlong forms, ED surrogates, and F4 code points above U+10FFFF. So E0 80 80
        // fails at its second byte, while E2 82 AC passes with more = 2.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return JSON_ERROR_INVAL;
    }
    for (int i = 1; i <= more; i++) {
        if (atEnd(at + i))
            return JSON_ERROR_PART;
        unsigned char next = byteAt(at + i);
        if (next < low || next > high)
            return JSON_ERROR_INVAL;
        // The narrowed range holds for the second byte only; later ones may be anything from 80 to
        // BF.
        low = 0x80;
        high = 0xBF;
    }
    at += static_cast<size_t>(more) + 1;
    return 0;
}

// -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?; what may follow is up
// to the grammar ("01" and "12ab" fail there).
int Tokenizer::number()
{
    size_t at = position;
    if (text[at] == '-')
        at++;
    // A text ending after the minus sign is incomplete, whereas a wrong byte there is invalid; the
    // fraction and exponent below make the same distinction.
    if (atEnd(at))
        return JSON_ERROR_PART;
    if (!isDigit(text[at]))
        return JSON_ERROR_INVAL;
    // After a leading 0 no more digits are read, so in 01 the token covers only the 0 and run()
    // refuses the 1.
    if (text[at++] != '0')
        while (at < length && isDigit(text[at]))
            at++;
    if (at < length && text[at] == '.') {
        at++;
        if (atEnd(at))
            return JSON_ERROR_PART;
        if (!isDigit(text[at]))
            return JSON_ERROR_INVAL;
        while (at < length && isDigit(text[at]))
            at++;
    }
    if (at < length && (text[at] == 'e' || text[at] == 'E')) {
        at++;
        if (at < length && (text[at] == '+' || text[at] == '-'))
            at++;
        if (atEnd(at))
            return JSON_ERROR_PART;
        if (!isDigit(text[at]))
            return JSON_ERROR_INVAL;
        while (at < length && isDigit(text[at]))
            at++;
    }
    return primitive(at);
}

// Text that ends early, such as tru, gives JSON_ERROR_PART, and a differing byte, as in trux,
// gives JSON_ERROR_INVAL. The byte behind the word is left to run(), which refuses truex.
int Tokenizer::literal(const char *word)
{
    size_t at = position;
    for (; *word; word++, at++) {
        if (atEnd(at))
            return JSON_ERROR_PART;
        if (text[at] != *word)
            return JSON_ERROR_INVAL;
    }
    return primitive(at);
}

// A number or literal from the position to end.
int Tokenizer::primitive(size_t end)
{
    JsonToken *token = take(JSON_PRIMITIVE, position);
    if (!token)
        return JSON_ERROR_NOMEM;
    token->end = static_cast<int32_t>(end);
    position = end;
    return 0;
}

}  // namespace

// Needed before the first call for a text, because a state with tokens in it is taken as a
// continuation.
void jsonTokenizerInit(JsonTokenizer *state)
{
    state->position = 0;
    state->nextToken = 0;
    state->enclosing = -1;
}

int jsonTokenize(JsonTokenizer *state, const char *text, size_t length, JsonToken *tokens, unsigned int tokenCount)
{
    Tokenizer tokenizer(state, text, length, tokens, tokenCount);
    return tokenizer.run();
}

// Returns 0 for a match and -1 otherwise, like strcmp and not like a boolean. The raw bytes are
// compared, so a key written with escapes does not equal its decoded form.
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
    // Token 0 is the root and cannot be a key. The loop goes on after a match, so for
    // {"a":1,"a":2} found is first 2 and then 4. A negative count from a failed call gives -1.
    for (int i = 1; i + 1 < count; i++)
        if (tokens[i].size == 1 && jsonKeyEquals(text, &tokens[i], key) == 0)
            found = i + 1;
    return found;
}

void jsonCopyToken(const char *text, const JsonToken *token, char *dest, size_t destSize)
{
    if (destSize == 0)
        return;
    // A container that was never closed has end -1 and is copied as an empty text.
    size_t length = token->end > token->start ? static_cast<size_t>(token->end - token->start) : 0;
    if (length > destSize - 1)
        length = destSize - 1;
    memcpy(dest, text + token->start, length);
    dest[length] = '\0';
}
