#include "frames/jsonStringText.h"

#include <cstdlib>

namespace {

// Needs four hex digits of either case starting at at; 00e9 gives 233.
bool hexQuad(const std::string &written, size_t at, unsigned &value)
{
    if (at + 4 > written.size())
        return false;
    value = 0;
    for (size_t i = at; i < at + 4; i++) {
        char c = written[i];
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0)
            return false;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return true;
}

// The lead byte tells the length and holds the top bits, and each following byte holds six more:
// 20ac becomes e2 82 ac.
void appendUtf8(std::string &out, unsigned code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xc0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xe0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    }
}

}  // namespace

bool decodeJsonString(const std::string &written, std::string &text)
{
    std::string out;
    for (size_t i = 0; i < written.size(); i++) {
        if (written[i] != '\\') {
            out += written[i];
            continue;
        }
        if (++i >= written.size())
            return false;
        switch (written[i]) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
            unsigned code = 0;
            if (!hexQuad(written, i + 1, code))
                return false;
            // Leaves i on the last hex digit; the loop's own increment steps past it.
            i += 4;
            if (code >= 0xd800 && code < 0xdc00) {
                unsigned low = 0;
                if (i + 2 >= written.size() || written[i + 1] != '\\' || written[i + 2] != 'u' ||
                    !hexQuad(written, i + 3, low) || low < 0xdc00 || low >= 0xe000)
                    return false;
                i += 6;
                // Each half carries ten bits above its base: d83d and de00 give 10000 + f400 + 200
                // = 1f600, all in hex.
                code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
            } else if (code >= 0xdc00 && code < 0xe000) {
                // A low half with no high half before it stands for no character.
                return false;
            }
            appendUtf8(out, code);
            break;
        }
        default:
            return false;
        }
    }
    text = out;
    return true;
}
