#include "json/jsonTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int tokenize(const std::string &text, std::vector<JsonToken> &tokens, unsigned int capacity = 128)
{
    tokens.assign(capacity, JsonToken{});
    JsonTokenizer state;
    jsonTokenizerInit(&state);
    return jsonTokenize(&state, text.c_str(), text.size(), tokens.data(), capacity);
}

TEST(JsonTokenizer, TokensInTextOrder)
{
    std::string text = R"({"a":1,"b":[true,null]})";
    std::vector<JsonToken> tokens;
    ASSERT_EQ(tokenize(text, tokens), 7);
    const struct {
        int type, size;
        const char *bytes;
    } expected[] = {
        {JSON_OBJECT, 2, R"({"a":1,"b":[true,null]})"}, {JSON_STRING, 1, "a"}, {JSON_PRIMITIVE, 0, "1"},
        {JSON_STRING, 1, "b"}, {JSON_ARRAY, 2, "[true,null]"}, {JSON_PRIMITIVE, 0, "true"},
        {JSON_PRIMITIVE, 0, "null"},
    };
    for (int i = 0; i < 7; i++) {
        EXPECT_EQ(tokens[i].type, expected[i].type) << i;
        EXPECT_EQ(tokens[i].size, expected[i].size) << i;
        EXPECT_EQ(text.substr(tokens[i].start, tokens[i].end - tokens[i].start), expected[i].bytes) << i;
    }
}

TEST(JsonTokenizer, Results)
{
    const struct {
        std::string text;
        unsigned int capacity;
        int result;
    } cases[] = {
        {R"({"type":"GeneralStatus"})", 128, 3},
        {"{\n  \"a\" : [ 1 , 2 ]\n}", 128, 5},
        {R"({"a":"open)", 128, JSON_ERROR_PART},
        {R"({"a":[1,2)", 128, JSON_ERROR_PART},
        {R"([1,2})", 128, JSON_ERROR_INVAL},
        {"}", 128, JSON_ERROR_INVAL},
        {R"({"a":1,"b":2})", 4, JSON_ERROR_NOMEM},
        {"abc", 128, 1},
        {"[12ab]", 128, 2},
        {"[1\x01]", 128, JSON_ERROR_INVAL},
        {"[\"a\x01\"]", 128, 2},
        {R"(["a\xb"])", 128, JSON_ERROR_INVAL},
        {R"(["\u00e9\n\/"])", 128, 2},
        {R"(["\u00G9"])", 128, JSON_ERROR_INVAL},
        {"{a:1}", 128, 3},
        {"not json at all", 128, 4},
        {"", 128, 0},
    };
    for (const auto &c : cases) {
        std::vector<JsonToken> tokens;
        EXPECT_EQ(tokenize(c.text, tokens, c.capacity), c.result) << c.text;
    }
}

TEST(JsonTokenizer, ZeroByteEndsTheText)
{
    std::string text("{\"a\":1}\0garbage", 15);
    std::vector<JsonToken> tokens;
    EXPECT_EQ(tokenize(text, tokens), 3);
}

TEST(JsonTokenizer, EscapesAreKeptUndecoded)
{
    std::string text = R"(["\u00e9"])";
    std::vector<JsonToken> tokens;
    ASSERT_EQ(tokenize(text, tokens), 2);
    EXPECT_EQ(text.substr(tokens[1].start, tokens[1].end - tokens[1].start), "\\u00e9");
}

TEST(JsonTokenizer, KeyEquals)
{
    std::string text = R"({"type":true,"typeX":1})";
    std::vector<JsonToken> tokens;
    ASSERT_EQ(tokenize(text, tokens), 5);
    EXPECT_EQ(jsonKeyEquals(text.c_str(), &tokens[1], "type"), 0);
    EXPECT_EQ(jsonKeyEquals(text.c_str(), &tokens[3], "type"), -1);  // key is a prefix of the token
    EXPECT_EQ(jsonKeyEquals(text.c_str(), &tokens[2], "true"), -1);  // primitive
}

TEST(JsonTokenizer, FindLastValueTakesOnlyKeys)
{
    const struct {
        std::string text;
        const char *key;
        const char *value;  // null: not found
    } cases[] = {
        {R"({"type":"pilotState","data":{"value":2}})", "value", "2"},
        {R"({"type":"x","value":1,"data":{"value":2}})", "value", "2"},          // last occurrence wins
        {R"({"type":"value","other":"value"})", "value", nullptr},               // string values are no keys
        {R"({"type":"a","idTag":"type"})", "type", "a"},
        {R"({"type":"a","list":["value"]})", "value", nullptr},                   // array element
        {R"({"type":"a","data":{"value":{"current":16}}})", "value", R"({"current":16})"},
        {R"({"type")", "type", nullptr},
    };
    for (const auto &c : cases) {
        std::vector<JsonToken> tokens;
        int count = tokenize(c.text, tokens);
        int index = jsonFindLastValue(c.text.c_str(), tokens.data(), count, c.key);
        if (!c.value) {
            EXPECT_EQ(index, -1) << c.text;
            continue;
        }
        ASSERT_GT(index, 0) << c.text;
        char value[64];
        jsonCopyToken(c.text.c_str(), &tokens[index], value, sizeof value);
        EXPECT_STREQ(value, c.value) << c.text;
    }
}

TEST(JsonTokenizer, CopyIsCutToTheDestination)
{
    std::string text = R"({"idTag":"0123456789ABCDEFGHIJKLMN"})";
    std::vector<JsonToken> tokens;
    ASSERT_EQ(tokenize(text, tokens), 3);
    char idTag[21];
    jsonCopyToken(text.c_str(), &tokens[2], idTag, sizeof idTag);
    EXPECT_STREQ(idTag, "0123456789ABCDEFGHIJ");
}

}  // namespace
