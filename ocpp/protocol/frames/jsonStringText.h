// The text a JSON string stands for: a received member is read as written,
// between its quotes, and decoded here before it is stored or used.
#pragma once

#include <string>

// Decodes every escape (\" \\ \/ \b \f \n \r \t and \uXXXX, surrogate pairs
// included, as UTF-8). False, with text untouched, on a broken escape.
bool decodeJsonString(const std::string &written, std::string &text);
