/*
 * Drives the JSON writer through whole documents and compares the text it leaves in a caller's
 * buffer and the code jwClose returns. The writer functions take no handle: jwBeginDocument sets
 * the buffer, capacity, root kind and layout, and the later calls work on that one current
 * document until jwClose. An error sticks, so the jwAdd calls after it write nothing and jwClose
 * reports the first failure. The tables cover layout, misuse and escaping, while separate tests
 * pin the capacity, the nesting depth and the index of the failing call.
 */
#include "json/jsonWriter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace {

struct WriterCase {
    const char *name;
    // Handed to jwBeginDocument for a 512-byte buffer, so a case must not ask for more than 512.
    uint32_t capacity;
    int pretty;
    std::function<void()> body;  // members after the root object was opened
    // For a failing case this is the partial text that stays in the buffer, up to the point where
    // the writer stopped.
    const char *text;
    int closeCode;
};

// The body needs no argument because its jwAdd calls reach the document begun here. The returned
// string is a copy made up to the terminating zero, so it outlives the local buffer.
std::string writeDocument(const WriterCase &c, int *code)
{
    char buffer[512];
    jwBeginDocument(buffer, c.capacity, JW_OBJECT, c.pretty);
    c.body();
    *code = jwClose();
    return buffer;
}

TEST(JsonWriter, DocumentsAndErrorCodes)
{
    // The failing cases pin how much is written before the error. A member put into an array
    // leaves its key and colon, but no value. An element put into an object leaves nothing, and
    // the valid jwAddInt after it is ignored. A container left open gets no closing brackets from
    // jwClose. In "exactly fits" the text {"ab":1 takes 7 bytes and the zero the eighth, so the
    // root's closing brace has no room and the result is JWRITE_BUF_FULL.
    const WriterCase cases[] = {
        {"compact flat", 512, 0, [] { jwAddString("idTag", "ABC"); jwAddInt("n", 5); jwAddBool("b", 1); },
         R"({"idTag":"ABC","n":5,"b":true})", 0},
        {"pretty one member", 512, 1, [] { jwAddInt("a", 1); }, "{\n    \"a\": 1\n    }", 0},
        {"pretty nested", 512, 1, [] { jwAddObject("data"); jwAddInt("commandId", 3); jwAddString("payload", "");
                                          jwEndContainer(); },
         "{\n    \"data\": {\n        \"commandId\": 3,\n        \"payload\": \"\"\n    }\n    }", 0},
        {"empty containers", 512, 0, [] { jwAddObject("o"); jwEndContainer(); jwAddArray("a"); jwEndContainer(); },
         R"({"o":{},"a":[]})", 0},
        {"empty pretty data", 512, 1, [] { jwAddString("type", "firmwareUpdate"); jwAddObject("data"); jwEndContainer(); },
         "{\n    \"type\": \"firmwareUpdate\",\n    \"data\": {}\n    }", 0},
        {"array of objects", 512, 0, [] { jwAddArray("v"); jwAddArrayObject(); jwAddInt("x", 1); jwEndContainer();
                                          jwAddArrayObject(); jwEndContainer(); jwEndContainer(); },
         R"({"v":[{"x":1},{}]})", 0},
        {"integers", 512, 0, [] { jwAddInt("min", INT32_MIN); jwAddInt("zero", 0); jwAddInt("neg", -7); },
         R"({"min":-2147483648,"zero":0,"neg":-7})", 0},
        {"bool false", 512, 0, [] { jwAddBool("b", 0); }, R"({"b":false})", 0},
        {"member into array", 512, 0, [] { jwAddArray("a"); jwAddInt("x", 1); jwAddInt("y", 2); jwEndContainer(); },
         R"({"a":["x":)", JWRITE_NOT_OBJECT},
        {"element into object", 512, 0, [] { jwAddArrayObject(); jwAddInt("y", 2); }, "{", JWRITE_NOT_ARRAY},
        {"root ended", 512, 0, [] { jwAddInt("a", 1); EXPECT_EQ(jwEndContainer(), JWRITE_STACK_EMPTY); },
         R"({"a":1})", JWRITE_STACK_EMPTY},
        {"left open", 512, 0, [] { jwAddObject("o"); }, R"({"o":{)", JWRITE_NEST_ERROR},
        {"buffer full", 8, 0, [] { jwAddString("key", "value"); }, R"({"key":)", JWRITE_BUF_FULL},
        {"exactly fits", 8, 0, [] { jwAddInt("ab", 1); }, R"({"ab":1)", JWRITE_BUF_FULL},
    };
    for (const WriterCase &c : cases) {
        // Starts at a value that is not 0, so a success must really come from jwClose. The text
        // comparison runs first because writeDocument is what fills in the code.
        int code = -1;
        EXPECT_EQ(writeDocument(c, &code), c.text) << c.name;
        EXPECT_EQ(code, c.closeCode) << c.name;
    }
}

TEST(JsonWriter, BufferHoldsCapacityMinusOneAndAZero)
{
    char buffer[16];
    // The fill makes a byte the writer never touched recognisable afterwards.
    memset(buffer, 'x', sizeof buffer);
    jwBeginDocument(buffer, 10, JW_OBJECT, 0);
    jwAddString("k", "0123456789");
    EXPECT_EQ(jwClose(), JWRITE_BUF_FULL);
    // With capacity 10 there is room for 9 characters, so {"k":"012 is kept, the value is cut in
    // the middle and the zero lands at index 9.
    EXPECT_EQ(std::string(buffer), R"({"k":"012)");
    EXPECT_EQ(buffer[9], '\0');
    EXPECT_EQ(buffer[10], 'x');  // nothing beyond the capacity is touched
}

TEST(JsonWriter, NestingLimit)
{
    char buffer[512];
    jwBeginDocument(buffer, sizeof buffer, JW_OBJECT, 0);
    // The root is not counted among these 31, so the loop ends with 31 objects open inside it.
    for (int i = 0; i < 31; i++)
        jwAddObject("o");
    EXPECT_EQ(jwEndContainer(), 0);  // depth 31 was reached without error
    // The jwEndContainer above went back to 30 open objects, so this one fits as the 31st again
    // and only the next goes past the limit.
    jwAddObject("o");
    jwAddObject("p");  // the 32nd level: bracket written, no level added
    EXPECT_EQ(jwClose(), JWRITE_STACK_FULL);
    std::string text(buffer);
    // Only the last 12 characters are compared: the brace from jwEndContainer, the reopened "o"
    // and the bracket of "p". Nothing follows them, since jwClose does not close the open levels
    // after an error.
    EXPECT_EQ(text.substr(text.size() - 12), R"(},"o":{"p":{)");
}

TEST(JsonWriter, ErrorCallIndexCountsTheFirstFailingCall)
{
    char buffer[64];
    // Counts as call 1, which is why the first jwAddInt is call 2.
    jwBeginDocument(buffer, sizeof buffer, JW_OBJECT, 0);
    jwAddInt("a", 1);            // call 2
    jwAddArray("b");             // call 3
    jwAddInt("c", 2);            // call 4: member into an array
    jwAddInt("d", 3);            // not counted after the error
    EXPECT_EQ(jwClose(), JWRITE_NOT_OBJECT);
    EXPECT_EQ(jwErrorCallIndex(), 4);
}

TEST(JsonWriter, Escaping)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"say \"hi\"", R"("say \"hi\"")"},
        {"a\nb\tc\rd\be\ff", R"("a\nb\tc\rd\be\ff")"},
        {"already \\\" escaped", R"("already \" escaped")"},
        {"\\u00e9 kept", R"("\u00e9 kept")"},
        {"bad \\x and \\u12G4", R"("bad \\x and \\u12G4")"},
        {"end\\", R"("end\\")"},
        {"\x01\x1f", R"("\u0001\u001f")"},
        {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
    };
    for (const auto &c : cases) {
        char buffer[128];
        jwBeginDocument(buffer, sizeof buffer, JW_OBJECT, 0);
        jwAddString("v", c.in);
        EXPECT_EQ(jwClose(), 0);
        EXPECT_EQ(std::string(buffer), std::string("{\"v\":") + c.out + "}") << c.in;
    }
}

TEST(JsonWriter, ErrorTexts)
{
    EXPECT_STREQ(jwErrorText(0), "OK");
    EXPECT_STREQ(jwErrorText(1), "output buffer full");
    EXPECT_STREQ(jwErrorText(4), "array/object nesting > JWRITE_STACK_DEPTH");
    EXPECT_STREQ(jwErrorText(6), "nesting error, not all objects closed when jwClose() called");
    // One past the highest known code and one below zero both fall back to the same text instead
    // of indexing outside the known ones.
    EXPECT_STREQ(jwErrorText(7), "Unknown error");
    EXPECT_STREQ(jwErrorText(-1), "Unknown error");
}

// Every control character, in every place a string is written, comes out
// escaped: the text is JSON and reads back as the bytes that went in.
TEST(JsonWriter, EveryControlCharacterIsEscaped)
{
    std::string controls;
    // Zero is left out because it would end the C string, which leaves the 31 characters 0x01 to
    // 0x1f.
    for (char c = 1; c < 0x20; c++)
        controls += c;
    for (int pretty = 0; pretty <= 1; pretty++) {
        // Eight strings carry all the controls. Five of these have two-character escapes and 26
        // take six characters, so each string needs 166 and all eight 1328, which leaves ample
        // room for the rest.
        char buffer[2048];
        jwBeginDocument(buffer, sizeof buffer, JW_OBJECT, pretty);
        jwAddString(controls.c_str(), controls.c_str());
        // The prefix keeps each key distinct, so no member replaces another when the text is
        // parsed.
        jwAddInt(("int" + controls).c_str(), 1);
        jwAddBool(("bool" + controls).c_str(), 1);
        jwAddObject(("object" + controls).c_str());
        jwEndContainer();
        jwAddArray(("array" + controls).c_str());
        jwAddArrayString(controls.c_str());
        jwAddArrayObject();
        jwAddString("inner", ("a\"b" + controls).c_str());
        jwEndContainer();
        // The first of these two calls closes the object inside the array, the second the array
        // itself; the root is left to jwClose.
        jwEndContainer();
        ASSERT_EQ(jwClose(), 0) << pretty;
        std::string text(buffer);
        // Checked before parsing because parse throws on invalid text, whereas this stops the test
        // and prints the document.
        ASSERT_TRUE(nlohmann::json::accept(text)) << text;
        nlohmann::json document = nlohmann::json::parse(text);
        EXPECT_EQ(document[controls], controls);
        EXPECT_EQ(document["int" + controls], 1);
        EXPECT_EQ(document["bool" + controls], true);
        EXPECT_TRUE(document["object" + controls].empty());
        EXPECT_EQ(document["array" + controls][0], controls);
        EXPECT_EQ(document["array" + controls][1]["inner"], "a\"b" + controls);
    }
}

}  // namespace
