// The text a JSON string token stands for.
#pragma once

#include <string>

// Decodes the escapes of a string's contents (without its quotes), which the
// tokenizer has already checked, into UTF-8. False for a \u0000, which no
// text of ours can hold, and for a lone surrogate.
bool jsonDecodeString(const std::string &written, std::string &text);
