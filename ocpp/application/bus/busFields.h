// Looking up the members of one received bus message by key, anywhere in it.
#pragma once

#include "json/jsonTokenizer.h"

#include <cstddef>
#include <cstdint>

struct BusFields {
    const char *text;
    JsonToken *tokens;
    int count;
};

// Tokenizes text into tokens; false (logged) when it is no JSON object.
bool busFieldsParse(BusFields &fields, const char *text, JsonToken *tokens, unsigned int tokenCount);

// Copies the value of the last member named key into dest (cut to size); false when absent.
bool busFieldText(const BusFields &fields, const char *key, char *dest, size_t size);

template <size_t N>
bool busFieldText(const BusFields &fields, const char *key, char (&dest)[N])
{
    return busFieldText(fields, key, dest, N);
}

// The member as a 32-bit decimal integer; false (logged) when absent or not such a number.
bool busFieldInt(const BusFields &fields, const char *key, int32_t *value);

// Parses a whole text as a decimal number within [min, max].
bool parseDecimal(const char *text, long long min, long long max, long long *value);
