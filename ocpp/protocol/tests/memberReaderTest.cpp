#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frames/memberReader.h"

namespace {

enum Read { TEXT, INTEGER, STRINGS };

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
    EXPECT_TRUE(tokenizeRequestObject(c.object, request)) << c.object;
    MemberReader members(request);
    if (c.read == TEXT)
        members.text(c.key);
    else if (c.read == INTEGER)
        members.integer(c.key, 0, 10);
    else
        members.optionalStrings(c.key);
    return members.error();
}

}  // namespace

TEST(MemberReader, FirstMissingOrWrongMemberIsNamed)
{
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
    };
    for (const Case &c : cases)
        EXPECT_EQ(readOne(c), c.error) << c.object;
}

TEST(MemberReader, ValuesAndTheFirstFailureWin)
{
    RequestObject request;
    ASSERT_TRUE(tokenizeRequestObject("{\"key\":\"A\",\"list\":[\"x\",{\"y\":\"z\"},\"w\"],\"key\":\"B\"}", request));
    MemberReader members(request);
    EXPECT_EQ(members.text("key"), "B");  // the last of two wins
    EXPECT_EQ(members.optionalStrings("list"), (std::vector<std::string>{"x", "w"}));
    EXPECT_TRUE(members.ok());
    members.text("missing");
    members.integer("key", 0, 1);
    EXPECT_EQ(members.error(), "missing missing");

    for (const char *unreadable : {"[1]", "{\"a\":"}) {
        EXPECT_FALSE(tokenizeRequestObject(unreadable, request)) << unreadable;
        MemberReader none(request);
        none.optionalStrings("key");
        EXPECT_EQ(none.error(), "request not readable") << unreadable;
    }
}
