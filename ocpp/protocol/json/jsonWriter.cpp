/*
 * Builds JSON text directly in a caller's buffer, one entry per call, putting a comma before an
 * entry when its container already holds one. The writer state is shared by the whole process and
 * stays locked from jwBeginDocument to jwClose, so both must run on the same thread and a second
 * document waits for the first. Add calls pass through beginEntry, which checks the kind of the
 * open container, and end in putChar, which guards the end of the buffer. Once an error is
 * recorded, later add calls write nothing, and jwClose returns that error.
 */
#include "json/jsonWriter.h"

#include <cstring>
#include <mutex>

static JsonWriter writer;
static std::mutex writerLock;
// Callers ask for the call number after jwClose has released the writer.
static thread_local int32_t closedCallNumber;

// The last byte of the buffer is never written here, so the zero that jwBeginDocument put there
// still ends a text that was cut short. With capacity 8, seven characters fit and the eighth
// records JWRITE_BUF_FULL.
static void putChar(char c)
{
    if (writer.capacity > 0 && static_cast<uint32_t>(writer.writePosition - writer.buffer) < writer.capacity - 1) {
        *writer.writePosition++ = c;
    } else if (writer.errorCode == JWRITE_OK) {
        writer.errorCode = JWRITE_BUF_FULL;
    }
}

static void putRaw(const char *text)
{
    while (*text)
        putChar(*text++);
}

static void lineBreak()
{
    if (!writer.pretty)
        return;
    putChar('\n');
    for (int32_t i = 0; i < writer.depth + 1; i++)
        putRaw("    ");
}

static bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Length of the JSON escape sequence starting at the backslash, 0 if there is none.
static int escapeLength(const char *text)
{
    switch (text[1]) {
    case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
        return 2;
    case 'u':
        // A zero byte is no hex digit, so a text that ends inside the escape stops the loop before
        // anything past its end is read.
        for (int i = 2; i < 6; i++)
            if (!isHexDigit(text[i]))
                return 0;
        return 6;
    default:
        return 0;
    }
}

// Texts are taken as JSON string content: escapes already present stay as they are,
// anything that could end the string or break the document is escaped.
static void putQuoted(const char *text)
{
    static const char hexDigits[] = "0123456789abcdef";
    putChar('"');
    for (const char *p = text ? text : ""; *p; p++) {
        // Unsigned, because a UTF-8 byte held in a signed char would be negative and pass for a
        // control character below.
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\\') {
            int length = escapeLength(p);
            if (length == 0) {
                // A backslash that starts no valid escape is doubled: \q becomes \\q, while \n
                // written as two characters stays as it is.
                putRaw("\\\\");
            } else {
                for (int i = 0; i < length; i++)
                    putChar(p[i]);
                // One less than the length, since the loop's own p++ takes the last step.
                p += length - 1;
            }
        } else if (c == '"') {
            putRaw("\\\"");
        } else if (c < 0x20) {
            switch (c) {
            case '\b': putRaw("\\b"); break;
            case '\f': putRaw("\\f"); break;
            case '\n': putRaw("\\n"); break;
            case '\r': putRaw("\\r"); break;
            case '\t': putRaw("\\t"); break;
            default:
                putRaw("\\u00");
                putChar(hexDigits[c >> 4]);
                putChar(hexDigits[c & 0x0f]);
            }
        } else {
            putChar(static_cast<char>(c));
        }
    }
    putChar('"');
}

static void putInt(int32_t value)
{
    // Digits come out lowest first, so the number is built backwards from the end of the scratch
    // array.
    char *end = writer.numberScratch + sizeof writer.numberScratch - 1;
    char *p = end;
    *p = '\0';
    // Widened to 64 bits because the smallest int32_t has no positive counterpart in 32 bits.
    int64_t magnitude = value;
    bool negative = magnitude < 0;
    if (negative)
        magnitude = -magnitude;
    // The body runs once even for 0, which has to yield one digit.
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (negative)
        *--p = '-';
    putRaw(p);
}

static void pushLevel(int32_t levelType)
{
    // The root occupies level 0, so at most 31 containers can be open inside it.
    if (writer.depth + 1 >= JWRITE_STACK_DEPTH) {
        writer.errorCode = JWRITE_STACK_FULL;
        return;
    }
    writer.depth++;
    writer.levels[writer.depth].levelType = levelType;
    writer.levels[writer.depth].elementCount = 0;
}

// Steps shared by member and element writes: count the call, check the innermost
// level's kind, separate from the previous entry. False when nothing may be written.
static bool beginEntry(int32_t levelType, int32_t wrongLevelError)
{
    if (writer.errorCode != JWRITE_OK)
        return false;
    // Calls after an error return before this line, so the number stays at the add call that
    // failed. jwBeginDocument counts as 1 and the first add call as 2; ending a container is not
    // counted.
    writer.callNumber++;
    JsonWriterLevel &level = writer.levels[writer.depth];
    if (level.levelType != levelType) {
        writer.errorCode = wrongLevelError;
    } else {
        if (level.elementCount > 0)
            putChar(',');
        level.elementCount++;
    }
    lineBreak();
    return true;
}

// False when the member's value must not be written.
static bool beginMember(const char *key)
{
    if (!beginEntry(JW_OBJECT, JWRITE_NOT_OBJECT))
        return false;
    putQuoted(key);
    putChar(':');
    if (writer.pretty)
        putChar(' ');
    return writer.errorCode == JWRITE_OK;
}

void jwBeginDocument(char *buffer, uint32_t capacity, int rootType, int pretty)
{
    // Held until jwClose: a thread that begins a second document before closing its first would
    // block on itself.
    writerLock.lock();
    if (buffer && capacity > 0)
        memset(buffer, 0, capacity);
    writer.buffer = buffer;
    // A null buffer gets capacity 0, so the opening bracket already records JWRITE_BUF_FULL and
    // nothing is stored.
    writer.capacity = buffer ? capacity : 0;
    writer.writePosition = buffer;
    writer.errorCode = JWRITE_OK;
    writer.callNumber = 1;
    writer.depth = 0;
    writer.levels[0].levelType = rootType == JW_OBJECT ? JW_OBJECT : JW_ARRAY;
    writer.levels[0].elementCount = 0;
    writer.pretty = pretty;
    putChar(rootType == JW_OBJECT ? '{' : '[');
}

void jwAddString(const char *key, const char *value)
{
    if (beginMember(key))
        putQuoted(value);
}

void jwAddInt(const char *key, int32_t value)
{
    if (beginMember(key))
        putInt(value);
}

void jwAddBool(const char *key, int value)
{
    if (beginMember(key))
        putRaw(value ? "true" : "false");
}

void jwAddObject(const char *key)
{
    if (!beginMember(key))
        return;
    putChar('{');
    pushLevel(JW_OBJECT);
}

void jwAddArray(const char *key)
{
    if (!beginMember(key))
        return;
    putChar('[');
    pushLevel(JW_ARRAY);
}

void jwAddArrayObject()
{
    // beginEntry returns true even if it has just recorded a wrong level or a full buffer, hence
    // the second look at the error code.
    if (!beginEntry(JW_ARRAY, JWRITE_NOT_ARRAY) || writer.errorCode != JWRITE_OK)
        return;
    putChar('{');
    pushLevel(JW_OBJECT);
}

void jwAddArrayString(const char *value)
{
    if (beginEntry(JW_ARRAY, JWRITE_NOT_ARRAY) && writer.errorCode == JWRITE_OK)
        putQuoted(value);
}

int jwEndContainer()
{
    if (writer.errorCode != JWRITE_OK)
        return writer.errorCode;
    // Copied before the depth drops, because the bracket and the line break depend on the level
    // being closed, while the indentation follows its parent.
    JsonWriterLevel closed = writer.levels[writer.depth];
    if (writer.depth > 0)
        writer.depth--;
    else
        writer.errorCode = JWRITE_STACK_EMPTY;
    if (closed.elementCount > 0)
        lineBreak();
    putChar(closed.levelType == JW_OBJECT ? '}' : ']');
    return writer.errorCode;
}

int jwClose()
{
    int result = writer.errorCode;
    if (result == JWRITE_OK) {
        if (writer.depth == 0) {
            lineBreak();
            putChar(writer.levels[0].levelType == JW_OBJECT ? '}' : ']');
            // Read again, since the closing bracket itself may not have fitted.
            result = writer.errorCode;
        } else {
            writer.errorCode = JWRITE_NEST_ERROR;
            result = JWRITE_NEST_ERROR;
        }
    }
    // Must be saved before the unlock: another thread may begin a document at once and reset the
    // writer's count.
    closedCallNumber = writer.callNumber;
    writerLock.unlock();
    return result;
}

const char *jwErrorText(int code)
{
    switch (code) {
    case JWRITE_OK: return "OK";
    case JWRITE_BUF_FULL: return "output buffer full";
    case JWRITE_NOT_ARRAY: return "tried to write Array value into Object";
    case JWRITE_NOT_OBJECT: return "tried to write Object key/value into Array";
    case JWRITE_STACK_FULL: return "array/object nesting > JWRITE_STACK_DEPTH";
    case JWRITE_STACK_EMPTY: return "stack underflow error (too many 'end's)";
    case JWRITE_NEST_ERROR: return "nesting error, not all objects closed when jwClose() called";
    default: return "Unknown error";
    }
}

int jwErrorCallIndex()
{
    return closedCallNumber;
}
