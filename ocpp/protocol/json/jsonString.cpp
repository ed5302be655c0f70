#include "jsonString.h"

#include <cstdlib>

namespace {

bool readHex4(const std::string &written, size_t at, unsigned &value)
{
    if (at + 4 > written.size())
        return false;
    std::string digits = written.substr(at, 4);
    char *end = nullptr;
    value = static_cast<unsigned>(strtoul(digits.c_str(), &end, 16));
    return *end == '\0';
}

void appendUtf8(std::string &text, unsigned code)
{
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // Three bytes of 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The code point of the \u escape at i (the backslash); i ends on its last digit.
bool readUnicodeEscape(const std::string &written, size_t &i, unsigned &code)
{
    if (!readHex4(written, i + 2, code))
        return false;
    // From the backslash over "u" and four digits; the caller's loop adds the final step.
    i += 5;
    // A low surrogate may not come first.
    if (code >= 0xDC00 && code <= 0xDFFF)
        return false;
    if (code < 0xD800 || code > 0xDBFF)
        return code != 0;
    unsigned low = 0;
    // A high surrogate needs a low one directly after it. i + 1 is at most size(), which compare()
    // accepts.
    if (written.compare(i + 1, 2, "\\u") != 0 || !readHex4(written, i + 3, low) || low < 0xDC00 || low > 0xDFFF)
        return false;
    i += 6;
    // Each half gives 10 bits: D83D DE00 yields 0x10000 + 0xF400 + 0x200 = 0x1F600.
    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    return true;
}

}  // namespace

bool jsonDecodeString(const std::string &written, std::string &text)
{
    text.clear();
    for (size_t i = 0; i < written.size(); i++) {
        if (written[i] != '\\') {
            text += written[i];
            continue;
        }
        if (i + 1 >= written.size())
            return false;
        char escape = written[i + 1];
        unsigned code = 0;
        switch (escape) {
        case 'b': text += '\b'; i++; break;
        case 'f': text += '\f'; i++; break;
        // This i++ passes the backslash, the loop's own the letter.
        case 'n': text += '\n'; i++; break;
        case 'r': text += '\r'; i++; break;
        case 't': text += '\t'; i++; break;
        case 'u':
            if (!readUnicodeEscape(written, i, code))
                return false;
            appendUtf8(text, code);
            break;
        default:  // " \ /
            text += escape;
            i++;
        }
    }
    return true;
}
