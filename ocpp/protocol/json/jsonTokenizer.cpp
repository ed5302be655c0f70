#include "json/jsonTokenizer.h"

#include <cstring>

static JsonToken *takeToken(JsonTokenizer *state, JsonToken *tokens, unsigned int tokenCount)
{
    if (state->nextToken >= tokenCount)
        return nullptr;
    JsonToken *token = &tokens[state->nextToken++];
    token->type = JSON_UNDEFINED;
    token->start = -1;
    token->end = -1;
    token->size = 0;
    return token;
}

static bool atEnd(const char *text, size_t length, uint32_t position)
{
    return position >= length || text[position] == '\0';
}

static bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

static int readString(JsonTokenizer *state, const char *text, size_t length, JsonToken *tokens, unsigned int tokenCount)
{
    uint32_t opening = state->position;
    for (state->position++; !atEnd(text, length, state->position); state->position++) {
        char c = text[state->position];
        if (c == '"') {
            JsonToken *token = takeToken(state, tokens, tokenCount);
            if (!token) {
                state->position = opening;
                return JSON_ERROR_NOMEM;
            }
            token->type = JSON_STRING;
            token->start = static_cast<int32_t>(opening + 1);
            token->end = static_cast<int32_t>(state->position);
            return 0;
        }
        if (c == '\\' && state->position + 1 < length) {
            state->position++;
            switch (text[state->position]) {
            case '"': case '/': case '\\': case 'b': case 'f': case 'r': case 'n': case 't':
                break;
            case 'u':
                state->position++;
                for (int i = 0; i < 4 && !atEnd(text, length, state->position); i++) {
                    if (!isHexDigit(text[state->position])) {
                        state->position = opening;
                        return JSON_ERROR_INVAL;
                    }
                    state->position++;
                }
                state->position--;
                break;
            default:
                state->position = opening;
                return JSON_ERROR_INVAL;
            }
        }
    }
    state->position = opening;
    return JSON_ERROR_PART;
}

static int readPrimitive(JsonTokenizer *state, const char *text, size_t length, JsonToken *tokens, unsigned int tokenCount)
{
    uint32_t first = state->position;
    for (; !atEnd(text, length, state->position); state->position++) {
        unsigned char c = static_cast<unsigned char>(text[state->position]);
        if (c == '\t' || c == '\r' || c == '\n' || c == ' ' || c == ',' || c == ':' || c == ']' || c == '}')
            break;
        if (c < 0x20 || c >= 0x7f) {
            state->position = first;
            return JSON_ERROR_INVAL;
        }
    }
    JsonToken *token = takeToken(state, tokens, tokenCount);
    if (!token) {
        state->position = first;
        return JSON_ERROR_NOMEM;
    }
    token->type = JSON_PRIMITIVE;
    token->start = static_cast<int32_t>(first);
    token->end = static_cast<int32_t>(state->position);
    state->position--;  // the main loop examines the terminator next
    return 0;
}

static int lastOpenToken(const JsonToken *tokens, int from)
{
    for (int i = from; i >= 0; i--)
        if (tokens[i].start != -1 && tokens[i].end == -1)
            return i;
    return -1;
}

void jsonTokenizerInit(JsonTokenizer *state)
{
    state->position = 0;
    state->nextToken = 0;
    state->enclosing = -1;
}

int jsonTokenize(JsonTokenizer *state, const char *text, size_t length, JsonToken *tokens, unsigned int tokenCount)
{
    int count = static_cast<int>(state->nextToken);
    for (; !atEnd(text, length, state->position); state->position++) {
        char c = text[state->position];
        switch (c) {
        case '{':
        case '[': {
            count++;
            JsonToken *token = takeToken(state, tokens, tokenCount);
            if (!token)
                return JSON_ERROR_NOMEM;
            if (state->enclosing != -1)
                tokens[state->enclosing].size++;
            token->type = c == '{' ? JSON_OBJECT : JSON_ARRAY;
            token->start = static_cast<int32_t>(state->position);
            state->enclosing = static_cast<int32_t>(state->nextToken - 1);
            break;
        }
        case '}':
        case ']': {
            int32_t wanted = c == '}' ? JSON_OBJECT : JSON_ARRAY;
            int open = lastOpenToken(tokens, static_cast<int>(state->nextToken) - 1);
            if (open == -1 || tokens[open].type != wanted)
                return JSON_ERROR_INVAL;
            tokens[open].end = static_cast<int32_t>(state->position + 1);
            state->enclosing = lastOpenToken(tokens, open - 1);
            break;
        }
        case '\t':
        case '\r':
        case '\n':
        case ' ':
            break;
        case ':':
            state->enclosing = static_cast<int32_t>(state->nextToken) - 1;
            break;
        case ',':
            if (state->enclosing != -1 && tokens[state->enclosing].type != JSON_OBJECT &&
                tokens[state->enclosing].type != JSON_ARRAY) {
                for (int i = static_cast<int>(state->nextToken) - 1; i >= 0; i--) {
                    if ((tokens[i].type == JSON_OBJECT || tokens[i].type == JSON_ARRAY) &&
                        tokens[i].start != -1 && tokens[i].end == -1) {
                        state->enclosing = i;
                        break;
                    }
                }
            }
            break;
        default: {
            int result = c == '"' ? readString(state, text, length, tokens, tokenCount)
                                  : readPrimitive(state, text, length, tokens, tokenCount);
            if (result < 0)
                return result;
            count++;
            if (state->enclosing != -1)
                tokens[state->enclosing].size++;
            break;
        }
        }
    }
    for (int i = static_cast<int>(state->nextToken) - 1; i >= 0; i--)
        if (tokens[i].start != -1 && tokens[i].end == -1)
            return JSON_ERROR_PART;
    return count;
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
