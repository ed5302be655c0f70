#include "logredaction.h"

#include <cstring>

namespace {

const char hiddenValue[] = "\"***\"";
const char idTagKey[] = "\"idTag\"";

// The end of the string that starts with the quote at `at`, past its closing quote.
size_t stringEnd(const std::string &text, size_t at)
{
    size_t pos = at + 1;
    while (pos < text.size() && text[pos] != '"')
        pos += text[pos] == '\\' ? 2 : 1;
    return pos < text.size() ? pos + 1 : text.size();
}

size_t skipBlanks(const std::string &text, size_t pos)
{
    while (pos < text.size() && std::strchr(" \t\r\n", text[pos]) != nullptr)
        ++pos;
    return pos;
}

// The end of the JSON value that starts at `at`: a string, an object or array
// (brackets counted outside strings), or a bare word up to the next delimiter.
size_t valueEnd(const std::string &text, size_t at)
{
    if (text[at] == '"')
        return stringEnd(text, at);
    if (text[at] == '{' || text[at] == '[') {
        int depth = 0;
        size_t pos = at;
        while (pos < text.size()) {
            const char c = text[pos];
            if (c == '"') {
                pos = stringEnd(text, pos);
                continue;
            }
            depth += (c == '{' || c == '[') ? 1 : (c == '}' || c == ']') ? -1 : 0;
            ++pos;
            if (depth == 0)
                break;
        }
        return pos;
    }
    size_t pos = at;
    while (pos < text.size() && std::strchr(",}] \t\r\n", text[pos]) == nullptr)
        ++pos;
    return pos;
}

} // namespace

std::string withIdTagsHidden(const char *frame)
{
    std::string text(frame);
    size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] != '"') {
            ++pos;
            continue;
        }
        const size_t end = stringEnd(text, pos);
        const bool isIdTag = text.compare(pos, end - pos, idTagKey) == 0;
        pos = end;
        if (!isIdTag)
            continue;
        const size_t colon = skipBlanks(text, pos);
        if (colon >= text.size() || text[colon] != ':')
            continue;
        const size_t value = skipBlanks(text, colon + 1);
        if (value >= text.size())
            continue;
        text.replace(value, valueEnd(text, value) - value, hiddenValue);
        pos = value + sizeof hiddenValue - 1;
    }
    return text;
}
