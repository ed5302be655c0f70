/*
 * Turns hexadecimal text into bytes, two digits to a byte, building the result aside so that a
 * refused text leaves the caller's string unchanged.
 */
#include "config/hexText.h"

static int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool decodeHexText(const std::string &hex, std::string &bytes)
{
    if (hex.empty() || hex.size() % 2 != 0)
        return false;
    std::string decoded;
    for (size_t i = 0; i < hex.size(); i += 2) {
        int high = hexDigitValue(hex[i]);
        int low = hexDigitValue(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        // High digit first: "4F" gives 4 * 16 + 15 = 79.
        decoded.push_back(static_cast<char>(high * 16 + low));
    }
    bytes = decoded;
    return true;
}
