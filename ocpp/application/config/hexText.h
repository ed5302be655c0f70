#pragma once

#include <string>

// Pairs of hexadecimal digits (either case) to bytes. False, with bytes
// untouched, for an empty text, an odd length or any other character.
bool decodeHexText(const std::string &hex, std::string &bytes);
