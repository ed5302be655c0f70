/*
 * Pins down the JSON tokenizer: the tokens it yields, its error codes, the key lookup and copying
 * built on those tokens, and its behaviour on very large input. Tokens refer to the text by start
 * and end offset, so the checks cut the bytes out of the same string that was tokenized. The
 * acceptance table runs through nlohmann::json too, which serves as the reference for what is
 * valid JSON.
 */
#include "json/jsonTokenizer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

// Runs a fresh tokenizer over the whole text and returns the number of tokens, or a negative error
// code. The array is cleared to its full capacity first, so no token of an earlier text remains.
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
    // Seven tokens: the outer object, "a", 1, "b", the array, true and null. A container comes
    // before its contents.
    ASSERT_EQ(tokenize(text, tokens), 7);
    // size counts direct children: 2 members for the object, 1 for a key that has its value, 2
    // elements for the array and 0 for a plain value.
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
        // end is one past the last byte, so end - start is the length; for strings the range
        // leaves out the quotes.
        EXPECT_EQ(text.substr(tokens[i].start, tokens[i].end - tokens[i].start), expected[i].bytes) << i;
    }
}

TEST(JsonTokenizer, Results)
{
    // PART means the text is fine so far and merely ends too early, even inside a number, an
    // escape or a UTF-8 character. INVAL means no further text could repair it. NOMEM means the
    // array is full: {"a":1,"b":2} needs 5 tokens and gets 4.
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
        {"abc", 128, JSON_ERROR_INVAL},
        {"[12ab]", 128, JSON_ERROR_INVAL},
        {"[1\x01]", 128, JSON_ERROR_INVAL},
        {"[\"a\x01\"]", 128, JSON_ERROR_INVAL},
        {R"(["a\xb"])", 128, JSON_ERROR_INVAL},
        {R"(["\u00e9\n\/"])", 128, 2},
        {R"(["\u00G9"])", 128, JSON_ERROR_INVAL},
        {"{a:1}", 128, JSON_ERROR_INVAL},
        {"not json at all", 128, JSON_ERROR_INVAL},
        {"", 128, JSON_ERROR_PART},
        {" \n", 128, JSON_ERROR_PART},
        {"[tru", 128, JSON_ERROR_PART},
        {"[-", 128, JSON_ERROR_PART},
        {"[1e+", 128, JSON_ERROR_PART},
        {"[\"\\u00", 128, JSON_ERROR_PART},
        {"[\"caf\xc3", 128, JSON_ERROR_PART},
        {"[1] [2]", 128, JSON_ERROR_INVAL},
        {"42", 128, 1},
    };
    for (const auto &c : cases) {
        std::vector<JsonToken> tokens;
        EXPECT_EQ(tokenize(c.text, tokens, c.capacity), c.result) << c.text;
    }
}

TEST(JsonTokenizer, ZeroByteEndsTheText)
{
    // The length of 15 is given because a plain literal would end at the zero byte: 7 bytes of
    // JSON, the zero and 7 of garbage. Only the first 7 may count, giving 3 tokens.
    std::string text("{\"a\":1}\0garbage", 15);
    std::vector<JsonToken> tokens;
    EXPECT_EQ(tokenize(text, tokens), 3);
}

TEST(JsonTokenizer, EscapesAreKeptUndecoded)
{
    std::string text = R"(["\u00e9"])";
    std::vector<JsonToken> tokens;
    ASSERT_EQ(tokenize(text, tokens), 2);
    // All six characters of the escape remain in the token, so code that needs the real character
    // has to decode it itself.
    EXPECT_EQ(text.substr(tokens[1].start, tokens[1].end - tokens[1].start), "\\u00e9");
}

TEST(JsonTokenizer, KeyEquals)
{
    std::string text = R"({"type":true,"typeX":1})";
    std::vector<JsonToken> tokens;
    ASSERT_EQ(tokenize(text, tokens), 5);
    // Returns 0 on a match, in the manner of strcmp. Token 1 is type, token 2 the value true,
    // token 3 typeX.
    EXPECT_EQ(jsonKeyEquals(text.c_str(), &tokens[1], "type"), 0);
    EXPECT_EQ(jsonKeyEquals(text.c_str(), &tokens[3], "type"), -1);  // key is a prefix of the token
    EXPECT_EQ(jsonKeyEquals(text.c_str(), &tokens[2], "true"), -1);  // primitive
}

TEST(JsonTokenizer, FindLastValueTakesOnlyKeys)
{
    // Keys match at any depth and the last one in the text wins, so with 1 outside and 2 inside
    // data the result is 2. A string equal to the key but standing as a value or an array element
    // must not match.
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
        // May be negative: the last case ends after a key and gives an error code instead of a
        // count, which the lookup must answer with -1.
        int count = tokenize(c.text, tokens);
        int index = jsonFindLastValue(c.text.c_str(), tokens.data(), count, c.key);
        if (!c.value) {
            EXPECT_EQ(index, -1) << c.text;
            continue;
        }
        // Index 0 is the outer object and so cannot be a member's value; a result of 0 would be
        // wrong too.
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
    // Room for 20 characters and the terminating zero; the 24 characters of the source are cut
    // after J.
    char idTag[21];
    jsonCopyToken(text.c_str(), &tokens[2], idTag, sizeof idTag);
    EXPECT_STREQ(idTag, "0123456789ABCDEFGHIJ");
}

TEST(JsonTokenizer, TokensBeforeAnErrorStay)
{
    // Callers reading a damaged state file still take the members before the fault.
    std::string text = R"({"writeCacheSize":7,"readCacheRow":x})";
    std::vector<JsonToken> tokens;
    JsonTokenizer state;
    tokens.assign(16, JsonToken{});
    jsonTokenizerInit(&state);
    EXPECT_EQ(jsonTokenize(&state, text.c_str(), text.size(), tokens.data(), 16), JSON_ERROR_INVAL);
    // The object, the first key, its value 7 and the second key were stored before x was refused.
    ASSERT_EQ(state.nextToken, 4u);
    EXPECT_EQ(text.substr(tokens[2].start, tokens[2].end - tokens[2].start), "7");
    EXPECT_EQ(tokens[1].size, 1);
    EXPECT_EQ(tokens[3].size, 0);  // the key whose value was refused
}

TEST(JsonTokenizer, FullArrayCanBeContinued)
{
    std::string text = R"({"a":[1,{"b":null}],"c":"d"})";
    std::vector<JsonToken> whole;
    // The object, "a", the array, 1, the inner object, "b", null, "c" and "d".
    ASSERT_EQ(tokenize(text, whole), 9);
    // Stops at every possible place, from no room at all to one token short, then continues with
    // the same state and the same array. The resumed run must return the total of 9, not just the
    // tokens it added.
    for (unsigned int first = 0; first < 9; first++) {
        std::vector<JsonToken> tokens(128, JsonToken{});
        JsonTokenizer state;
        jsonTokenizerInit(&state);
        ASSERT_EQ(jsonTokenize(&state, text.c_str(), text.size(), tokens.data(), first), JSON_ERROR_NOMEM) << first;
        ASSERT_EQ(jsonTokenize(&state, text.c_str(), text.size(), tokens.data(), 128), 9) << first;
        // Sizes and ends are compared as well, since those of a container still open at the stop
        // are completed only in the second call.
        for (int i = 0; i < 9; i++) {
            EXPECT_EQ(tokens[i].type, whole[i].type) << first << " " << i;
            EXPECT_EQ(tokens[i].start, whole[i].start) << first << " " << i;
            EXPECT_EQ(tokens[i].end, whole[i].end) << first << " " << i;
            EXPECT_EQ(tokens[i].size, whole[i].size) << first << " " << i;
        }
    }
}

// Accept or reject as nlohmann does. Left out on purpose: texts nested deeper than
// the limit, numbers out of double range (nlohmann refuses 1e400), a leading
// byte-order mark (nlohmann skips it) and zero bytes (they end our text).
TEST(JsonTokenizer, AgreesWithNlohmann)
{
    // Valid texts first, then the refused ones: structure, numbers, literals, control bytes,
    // broken UTF-8 and escapes with surrogate halves. In the last entry the literal is split
    // before b because the hex escape would otherwise take it in as another digit.
    const struct {
        std::string text;
        bool json;
    } cases[] = {
        {"{}", true},
        {"[]", true},
        {" \t\r\n[ ]\n", true},
        {"0", true},
        {"-0", true},
        {"\"x\"", true},
        {"true", true},
        {"null", true},
        {"[0,-0,1,-1,10,1.5,-0.25,1e3,1E+3,2e-3,0.0e0,123456789012345678901234567890]", true},
        {R"({"a":{"b":[[],{},[{}]]},"c":false})", true},
        {R"({"a":1,"a":2})", true},
        {R"(["\"\\\/\b\f\n\r\t","\u0000\u00e9\uFFFF","\ud83d\ude00"])", true},
        {"[\"caf\xc3\xa9\",\"\xe2\x82\xac\",\"\xf0\x9f\x98\x80\",\"\xed\x9f\xbf\",\"\xee\x80\x80\",\"\xf4\x8f\xbf\xbf\"]", true},
        {"[\"\x7f\",\" ~\"]", true},
        {R"([2,"19223201","BootNotification",{"chargePointVendor":"VendorX","chargePointModel":"SingleSocketCharger"}])",
         true},
        {"{\n    \"configurationKey\": [\n        {\n            \"key\": \"HeartbeatInterval\",\n"
         "            \"readonly\": false,\n            \"value\": \"60\"\n        }\n    ]\n    }",
         true},

        {"", false},
        {"   ", false},
        {"not json at all", false},
        {"abc", false},
        {"[12ab]", false},
        {"{a:1}", false},
        {"{'a':1}", false},
        {"['a']", false},
        {"[1,]", false},
        {"[,1]", false},
        {"[1,,2]", false},
        {"[1 2]", false},
        {R"({"a":1,})", false},
        {R"({"a"})", false},
        {R"({"a" 1})", false},
        {R"({"a"::1})", false},
        {R"({"a":1 "b":2})", false},
        {"{,}", false},
        {"{1:2}", false},
        {"[}", false},
        {"{]", false},
        {"{}}", false},
        {"[1]x", false},
        {"[1][2]", false},
        {"[01]", false},
        {"[-01]", false},
        {"[1.]", false},
        {"[.5]", false},
        {"[+1]", false},
        {"[-]", false},
        {"[1e]", false},
        {"[1e+]", false},
        {"[0x10]", false},
        {"[1.5.2]", false},
        {"[tru]", false},
        {"[True]", false},
        {"[nul]", false},
        {"[nulll]", false},
        {"[NaN]", false},
        {"[Infinity]", false},
        {"[\"a\x01\"]", false},
        {"[\"tab\there\"]", false},
        {"[\"line\nbreak\"]", false},
        {"[\"\x80\"]", false},
        {"[\"\xbf\"]", false},
        {"[\"\xc0\xaf\"]", false},
        {"[\"\xc1\xbf\"]", false},
        {"[\"\xe0\x80\xaf\"]", false},
        {"[\"\xed\xa0\x80\"]", false},
        {"[\"\xf0\x80\x80\xaf\"]", false},
        {"[\"\xf4\x90\x80\x80\"]", false},
        {"[\"\xf5\x80\x80\x80\"]", false},
        {"[\"\xff\"]", false},
        {"[\"\xe2\x82\"]", false},
        {"[\"\xc3\"]", false},
        {"\xff\xfe\x01", false},
        {R"(["\x41"])", false},
        {R"(["\u12G4"])", false},
        {R"(["\u12"])", false},
        {R"(["\ud800"])", false},
        {R"(["\udc00"])", false},
        {R"(["\ud800\u0041"])", false},
        {R"(["\ud800\ud800"])", false},
        {R"(["open)", false},
        {R"({"a":)", false},
        {"[1", false},
        {"/* c */ 1", false},
        {"[1] // c", false},
        {"[2,\"a\x01\x08" "b\",\"NoSuchAction\",{}]", false},
    };
    for (const auto &c : cases) {
        // Checks the table itself against the reference, so a wrong expectation shows up under the
        // name nlohmann and is not blamed on the tokenizer.
        EXPECT_EQ(nlohmann::json::accept(c.text), c.json) << "nlohmann: " << c.text;
        std::vector<JsonToken> tokens;
        // 256 tokens are more than any text in the table needs, so a negative result here cannot
        // come from a full array.
        int result = tokenize(c.text, tokens, 256);
        EXPECT_EQ(result >= 0, c.json) << c.text << " gives " << result;
    }
}

std::string repeated(const std::string &part, size_t times)
{
    std::string text;
    text.reserve(part.size() * times);
    for (size_t i = 0; i < times; i++)
        text += part;
    return text;
}

// Two members give {"k0":0,"k1":1}. The token count is 1 + 2 x members, hence 60001 for 30000.
std::string flatMembers(int members)
{
    std::string text = "{";
    for (int i = 0; i < members; i++)
        text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    return text + "}";
}

// Hostile texts up to the 2 MB frame limit: each must be done in one pass, so
// the WebSocket thread is never held for long (the old tokenizer took minutes).
TEST(JsonTokenizer, HostileTextsTakeOnePass)
{
    const size_t frameLimit = 2 * 1024 * 1024;
    // The counts follow from how each text is made. The flat array has 1048575 repeated elements
    // and a last one, plus the array itself: 1048577 tokens. The closed arrays are 8192 groups of
    // 63, plus the outer array and the final 0: 516098. No time is measured, so a tokenizer that
    // rescans its input would show up only as a very slow run.
    const struct {
        const char *name;
        std::string text;
        int result;
    } cases[] = {
        {"nesting at the limit", repeated("[", JSON_NESTING_MAX) + repeated("]", JSON_NESTING_MAX), JSON_NESTING_MAX},
        {"nesting one deeper", repeated("[", JSON_NESTING_MAX + 1) + repeated("]", JSON_NESTING_MAX + 1),
         JSON_ERROR_INVAL},
        {"objects one deeper", repeated("{\"a\":", JSON_NESTING_MAX + 1) + "1" + repeated("}", JSON_NESTING_MAX + 1),
         JSON_ERROR_INVAL},
        {"80,000 nested arrays", repeated("[", 80000) + repeated("]", 80000), JSON_ERROR_INVAL},
        {"2 MB of nested arrays", repeated("[", frameLimit / 2) + repeated("]", frameLimit / 2), JSON_ERROR_INVAL},
        {"30,000 flat members", flatMembers(30000), 60001},
        {"2 MB flat array", "[" + repeated("1,", frameLimit / 2 - 1) + "1]", static_cast<int>(frameLimit / 2 + 1)},
        {"2 MB of closed 64-deep arrays",
         "[" + repeated(repeated("[", JSON_NESTING_MAX - 1) + repeated("]", JSON_NESTING_MAX - 1) + ",",
                        frameLimit / (4 * JSON_NESTING_MAX)) + "0]",
         static_cast<int>(frameLimit / (4 * JSON_NESTING_MAX) * (JSON_NESTING_MAX - 1) + 2)},
        {"2 MB string", "[\"" + std::string(frameLimit, 'x') + "\"]", 2},
        {"2 MB of escapes", "[\"" + repeated("\\u00e9", frameLimit / 6) + "\"]", 2},
        {"2 MB string cut", "[\"" + std::string(frameLimit, 'x'), JSON_ERROR_PART},
        {"2 MB of blanks", std::string(frameLimit, ' ') + "{}", 1},
        {"control byte after 2 MB", "[\"" + std::string(frameLimit, 'x') + "\x1f\"]", JSON_ERROR_INVAL},
    };
    for (const auto &c : cases) {
        std::vector<JsonToken> tokens;
        // The capacity of 2097152 lies above the largest expected count, so NOMEM cannot hide the
        // result under test.
        EXPECT_EQ(tokenize(c.text, tokens, static_cast<unsigned>(frameLimit)), c.result) << c.name;
    }
}

TEST(JsonTokenizer, TooDeepIsLogged)
{
    // One bracket more than the limit of 64. Offsets count from 0, so the 65th bracket is the one
    // reported at byte 64.
    std::string text = repeated("[", JSON_NESTING_MAX + 1);
    std::vector<JsonToken> tokens;
    testing::internal::CaptureStdout();
    // EXPECT lets the test go on after a mismatch, so the capture begun above is ended in either
    // case.
    EXPECT_EQ(tokenize(text, tokens), JSON_ERROR_INVAL);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("JSON text nested deeper than 64 levels at byte 64, refused"), std::string::npos) << output;
}

}  // namespace
