// The JSON tokenizer on any bytes: tokens stay inside the text and inside the
// token array, with and without room for every token.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzzStation.h"
#include "json/jsonTokenizer.h"

#ifdef STATION_FUZZ_STRICT_JSON
#include <nlohmann/json.hpp>

// The deepest nesting the tokenizer takes; deeper JSON is refused on purpose.
enum { TOKENIZER_NESTING_LIMIT = JSON_NESTING_MAX };
#endif

namespace {

void checkTokens(const std::string &text, const std::vector<JsonToken> &tokens, int count)
{
    for (int i = 0; i < count; i++) {
        const JsonToken &token = tokens[i];
        if (token.start < 0 || token.end < token.start || static_cast<size_t>(token.end) > text.size())
            abort();
        char copy[32];
        jsonCopyToken(text.c_str(), &token, copy, sizeof copy);
    }
    int found = jsonFindLastValue(text.c_str(), tokens.data(), count, "type");
    if (found >= count)
        abort();
}

int tokenize(const std::string &text, std::vector<JsonToken> &tokens)
{
    JsonTokenizer tokenizer;
    jsonTokenizerInit(&tokenizer);
    return jsonTokenize(&tokenizer, text.c_str(), text.size(), tokens.data(), static_cast<unsigned>(tokens.size()));
}

#ifdef STATION_FUZZ_STRICT_JSON
// The nesting depth of a text that is JSON.
int nestingDepth(const std::string &text)
{
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                i++;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            depth--;
        }
    }
    return deepest;
}

// The text with every run of digits outside strings cut to at most two
// digits, its first and a 1: as much JSON as before (a leading zero stays
// one), but no number overflows a double, which nlohmann refuses although
// the grammar allows it.
std::string smallNumbers(const std::string &text)
{
    std::string small;
    bool inString = false;
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (inString) {
            small += c;
            if (c == '\\' && i + 1 < text.size())
                small += text[++i];
            else if (c == '"')
                inString = false;
        } else if (c >= '0' && c <= '9') {
            small += c;
            if (i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9')
                small += '1';
            while (i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9')
                i++;
        } else {
            inString = c == '"';
            small += c;
        }
    }
    return small;
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text = fuzzText(data, size);
    std::vector<JsonToken> few(4);
    int fewCount = tokenize(text, few);
    if (fewCount > 0 && fewCount <= 4)
        checkTokens(text, few, fewCount);
    std::vector<JsonToken> tokens(size + 1);
    int count = tokenize(text, tokens);
    if (count == JSON_ERROR_NOMEM || count > static_cast<int>(tokens.size()))
        abort();  // one token per byte is always room enough
    if (count > 0)
        checkTokens(text, tokens, count);
#ifdef STATION_FUZZ_STRICT_JSON
    // A strict tokenizer accepts exactly the texts that are JSON, but for
    // nesting beyond its limit.
    if (text.find('\0') == std::string::npos) {
        bool json = nlohmann::json::accept(smallNumbers(text));
        if (count > 0 && !json)
            abort();
        if (count <= 0 && json && nestingDepth(text) <= TOKENIZER_NESTING_LIMIT)
            abort();
    }
#endif
    return 0;
}
