// Streaming JSON writer: one process-wide writer, one document at a time.
// jwBeginDocument takes the writer lock and jwClose releases it, so every
// caller pairs the two on every path.
#pragma once

#include <cstdint>

#define JWRITE_STACK_DEPTH 32

enum JsonWriterRoot { JW_OBJECT = 1, JW_ARRAY = 2 };

enum JsonWriterError {
    JWRITE_OK = 0,
    JWRITE_BUF_FULL = 1,
    JWRITE_NOT_ARRAY = 2,
    JWRITE_NOT_OBJECT = 3,
    JWRITE_STACK_FULL = 4,
    JWRITE_STACK_EMPTY = 5,
    JWRITE_NEST_ERROR = 6
};

struct JsonWriterLevel {
    int32_t levelType;
    int32_t elementCount;
};

// Guarded by the writer lock, held from jwBeginDocument to jwClose.
struct JsonWriter {
    char *buffer;
    uint32_t capacity;
    char *writePosition;
    char numberScratch[32];
    int32_t errorCode;
    int32_t callNumber;
    JsonWriterLevel levels[JWRITE_STACK_DEPTH];
    int32_t depth;
    int32_t pretty;
};

void jwBeginDocument(char *buffer, uint32_t capacity, int rootType, int pretty);
void jwAddString(const char *key, const char *value);
void jwAddInt(const char *key, int32_t value);
void jwAddBool(const char *key, int value);
void jwAddObject(const char *key);
void jwAddArray(const char *key);
void jwAddArrayObject();
void jwAddArrayString(const char *value);
int jwEndContainer();
int jwClose();
const char *jwErrorText(int code);
// Call number of the last document this thread closed.
int jwErrorCallIndex();
