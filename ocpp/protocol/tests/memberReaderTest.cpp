/*
 * Checks typed reading of JSON object members and the wording of the failure each reader reports.
 * Text is first tokenized into a RequestObject, a MemberReader is then built on it, and each
 * getter either yields a value or records a message that names the member. The first message
 * stays, so a caller can read several members and ask ok() or error() once at the end. Nested
 * objects and lists come out as further RequestObjects, each read through a MemberReader of its
 * own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frames/memberReader.h"

namespace {

// Chooses which getter readOne calls. INTEGER and NUMBER are read with the bounds 0 to 10, which
// the range cases in the table rely on.
enum Read { TEXT, INTEGER, STRINGS, NUMBER, OBJECT, OBJECTS };

struct Case {
    const char *object;
    Read read;
    const char *key;
    const char *error;  // "" when the member is good
};

// Reads one member of the kind the case names; the reader's verdict.
std::string readOne(const Case &c)
{
    RequestObject request;
    // The text of a case has to tokenize, otherwise the verdict would be about the whole request
    // and not about the member under test.
    EXPECT_TRUE(tokenizeRequestObject(c.object, request)) << c.object;
    MemberReader members(request);
    if (c.read == TEXT)
        members.text(c.key);
    else if (c.read == INTEGER)
        members.integer(c.key, 0, 10);
    else if (c.read == STRINGS)
        members.optionalStrings(c.key);
    else if (c.read == NUMBER)
        members.number(c.key, 0, 10);
    // The object and list getters need somewhere to put their result; only the verdict is looked
    // at here.
    RequestObject inner;
    std::vector<RequestObject> elements;
    if (c.read == OBJECT)
        members.object(c.key, inner);
    else if (c.read == OBJECTS)
        members.objects(c.key, elements);
    return members.error();
}

}  // namespace

TEST(MemberReader, FirstMissingOrWrongMemberIsNamed)
{
    // A null counts as a wrong type for the required kinds, but optionalStrings takes null and a
    // missing member as good, and a list element that is not a string does not fail it. The bounds
    // are inclusive for numbers: 1e1 equals the upper limit 10 and passes, while 10.1 fails. An
    // integer too long to represent is reported as not an integer, but the number 1e999 as out of
    // range. An empty list is good for objects, while one element that is not an object fails the
    // whole list.
    const Case cases[] = {
        {"{\"key\":\"HeartbeatInterval\"}", TEXT, "key", ""},
        {"{\"value\":\"1\"}", TEXT, "key", "key missing"},
        {"{\"key\":60}", TEXT, "key", "key is not a string"},
        {"{\"key\":null}", TEXT, "key", "key is not a string"},
        {"{\"key\":[\"a\"]}", TEXT, "key", "key is not a string"},
        // Only the object's own members count, not one inside another value.
        {"{\"inner\":{\"key\":\"x\"}}", TEXT, "key", "key missing"},
        {"{\"connectorId\":3}", INTEGER, "connectorId", ""},
        {"{\"connectorId\":11}", INTEGER, "connectorId", "connectorId is out of range"},
        {"{\"connectorId\":-1}", INTEGER, "connectorId", "connectorId is out of range"},
        {"{\"connectorId\":99999999999999999999}", INTEGER, "connectorId", "connectorId is not an integer"},
        {"{\"connectorId\":1.5}", INTEGER, "connectorId", "connectorId is not an integer"},
        {"{\"connectorId\":\"3\"}", INTEGER, "connectorId", "connectorId is not an integer"},
        {"{\"connectorId\":null}", INTEGER, "connectorId", "connectorId is not an integer"},
        {"{}", INTEGER, "connectorId", "connectorId missing"},
        {"{}", STRINGS, "key", ""},
        {"{\"key\":null}", STRINGS, "key", ""},
        {"{\"key\":[\"a\",1]}", STRINGS, "key", ""},
        {"{\"key\":\"a\"}", STRINGS, "key", "key is not a list"},
        {"{\"limit\":7.5}", NUMBER, "limit", ""},
        {"{\"limit\":1e1}", NUMBER, "limit", ""},
        {"{\"limit\":10.1}", NUMBER, "limit", "limit is out of range"},
        {"{\"limit\":-0.5}", NUMBER, "limit", "limit is out of range"},
        {"{\"limit\":1e999}", NUMBER, "limit", "limit is out of range"},
        {"{\"limit\":\"7\"}", NUMBER, "limit", "limit is not a number"},
        {"{\"limit\":true}", NUMBER, "limit", "limit is not a number"},
        {"{\"limit\":null}", NUMBER, "limit", "limit is not a number"},
        {"{\"p\":{\"a\":1}}", OBJECT, "p", ""},
        {"{\"p\":[{\"a\":1}]}", OBJECT, "p", "p is not an object"},
        {"{}", OBJECT, "p", "p missing"},
        {"{\"p\":[{\"a\":1},{}]}", OBJECTS, "p", ""},
        {"{\"p\":[]}", OBJECTS, "p", ""},
        {"{\"p\":[{\"a\":1},2]}", OBJECTS, "p", "p holds a value that is not an object"},
        {"{\"p\":{\"a\":1}}", OBJECTS, "p", "p is not a list"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readOne(c), c.error) << c.object;
}

TEST(MemberReader, NestedObjectsAreReadLikeTheRequest)
{
    // More tokens than a handler's room: read whole, the members of each
    // element are its own, not those of the element after it.
    std::string periods;
    // Element 3, for example, becomes {"startPeriod":180,"limit":3.5}. A limit unique to each
    // element shows later if a reader strays into a neighbour.
    for (int i = 0; i < 40; i++)
        periods += std::string(i ? "," : "") + "{\"startPeriod\":" + std::to_string(i * 60) + ",\"limit\":" +
                   std::to_string(i) + ".5}";
    // The name "limit" stands both in the periods and at the top level, and "purpose" comes after
    // the nested schedule, so a lookup has to step over whole nested values to find the right
    // member.
    std::string text = "{\"profile\":{\"schedule\":{\"periods\":[" + periods + "]},\"purpose\":\"P\"},\"limit\":99}";
    RequestObject narrow;
    // The same text fails with tokenizeRequestObject and succeeds with tokenizeWholeObject, so the
    // failure comes from the number of tokens and not from the syntax.
    EXPECT_FALSE(tokenizeRequestObject(text.c_str(), narrow));
    RequestObject request;
    ASSERT_TRUE(tokenizeWholeObject(text.c_str(), request));
    MemberReader members(request);
    RequestObject profile;
    ASSERT_TRUE(members.object("profile", profile));
    MemberReader profileMembers(profile);
    EXPECT_EQ(profileMembers.text("purpose"), "P");
    // Neither the limits inside the periods nor the 99 outside belong to the profile. Asking with
    // has() records no failure, which the last check of this test depends on.
    EXPECT_FALSE(profileMembers.has("limit"));
    RequestObject schedule;
    ASSERT_TRUE(profileMembers.object("schedule", schedule));
    std::vector<RequestObject> elements;
    ASSERT_TRUE(MemberReader(schedule).objects("periods", elements));
    ASSERT_EQ(elements.size(), 40u);
    for (size_t i = 0; i < elements.size(); i++) {
        MemberReader period(elements[i]);
        // Halves are exact in binary floating point, and the largest value, 39.5, lies within the
        // bounds.
        EXPECT_DOUBLE_EQ(period.number("limit", 0, 100), static_cast<double>(i) + 0.5);
        EXPECT_TRUE(period.ok()) << period.error();
    }
    // Read from the outer reader after all the nested ones, and still 99 and not a limit from a
    // period.
    EXPECT_DOUBLE_EQ(members.number("limit", 0, 100), 99);
    EXPECT_TRUE(members.ok() && profileMembers.ok());
}

TEST(MemberReader, ValuesAndTheFirstFailureWin)
{
    RequestObject request;
    ASSERT_TRUE(tokenizeRequestObject("{\"key\":\"A\",\"list\":[\"x\",{\"y\":\"z\"},\"w\"],\"key\":\"B\"}", request));
    MemberReader members(request);
    EXPECT_EQ(members.text("key"), "B");  // the last of two wins
    // The object between the strings is skipped whole, so its inner "z" is not collected, and the
    // order of the others is kept.
    EXPECT_EQ(members.optionalStrings("list"), (std::vector<std::string>{"x", "w"}));
    EXPECT_TRUE(members.ok());
    members.text("missing");
    // Would fail as well, since "B" is not an integer, but the error recorded by the call before
    // it must not be replaced.
    members.integer("key", 0, 1);
    EXPECT_EQ(members.error(), "missing missing");

    // The first text is valid JSON but not an object, the second breaks off after a key.
    for (const char *unreadable : {"[1]", "{\"a\":"}) {
        // The request still holds the good object from above, so this also shows that a failed
        // tokenize does not leave the old members readable.
        EXPECT_FALSE(tokenizeRequestObject(unreadable, request)) << unreadable;
        MemberReader none(request);
        // A missing list would be accepted here, so the error can only come from the unreadable
        // request.
        none.optionalStrings("key");
        EXPECT_EQ(none.error(), "request not readable") << unreadable;
    }
}
