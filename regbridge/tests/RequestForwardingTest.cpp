/*
 * Checks how a raw Modbus TCP request is parsed and which settings it would write, without a
 * server or registers. A frame goes through parseRequestHeader(), and the parsed header then tells
 * writtenSettings() the function and the range. The cases sit on the edges of those ranges and of
 * the shortest readable frame.
 */
#include <gtest/gtest.h>

#include "RequestForwarding.h"

namespace {

// The length field stays 6 however many words follow, and range writes carry no data, since these
// tests need only the leading fields.
std::vector<uint8_t> frame(uint8_t function, std::initializer_list<uint16_t> words)
{
    std::vector<uint8_t> bytes = {0x12, 0x34, 0x00, 0x00, 0x00, 0x06, 0xff, function};
    for (uint16_t word : words) {
        bytes.push_back(word >> 8);
        bytes.push_back(word & 0xff);
    }
    return bytes;
}

}

TEST(RequestForwarding, HeaderFieldsAreBigEndian)
{
    auto request = frame(16, {2001, 2});
    auto header = parseRequestHeader(request.data(), static_cast<int>(request.size()));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->transactionId, 0x1234);
    EXPECT_EQ(header->protocolId, 0);
    EXPECT_EQ(header->length, 6);
    EXPECT_EQ(header->unitId, 0xff);
    EXPECT_EQ(header->functionCode, 16);
    EXPECT_EQ(header->address, 2001);
    EXPECT_EQ(header->quantity, 2);
}

TEST(RequestForwarding, EverySettingInTheWrittenRangeInAscendingOrder)
{
    struct Case {
        std::vector<uint8_t> request;
        std::vector<int> expected;
    };
    // For function 6 the second word is a value, not a quantity: read as one, {2000, 16} would
    // also cover 2002. For 16 the range ends before address + quantity, so {1999, 1} misses 2000
    // and {1999, 2} reaches it. For 23 only the write range counts.
    const Case cases[] = {
        {frame(6, {2000, 16}), {2000}},
        {frame(6, {2002, 30}), {2002}},
        {frame(6, {5004, 10}), {5004}},
        {frame(6, {2001, 1}), {}},
        {frame(6, {6000, 1}), {}},
        {frame(16, {1999, 1}), {}},
        {frame(16, {1999, 2}), {2000}},
        {frame(16, {2000, 3}), {2000, 2002}},
        {frame(16, {2001, 2}), {2002}},
        {frame(16, {5000, 10}), {5004}},
        {frame(16, {2000, 0}), {}},
        // Read start, read quantity, write start, write quantity.
        {frame(23, {0, 1, 2002, 1}), {2002}},
        {frame(23, {2000, 3, 2001, 2}), {2002}},
        {frame(23, {2000, 10, 1990, 20}), {2000, 2002}},
        {frame(23, {2000, 3, 1000, 5}), {}},
        {frame(3, {2000, 3}), {}},
        {frame(4, {2000, 3}), {}},
    };
    for (const Case &c : cases) {
        auto header = parseRequestHeader(c.request.data(), static_cast<int>(c.request.size()));
        ASSERT_TRUE(header);
        EXPECT_EQ(writtenSettings(*header), c.expected)
            << "function " << header->functionCode << " address " << header->address;
    }
}

TEST(RequestForwarding, TooShortFramesAreNotRead)
{
    auto single = frame(6, {2000, 16});
    auto combined = frame(23, {0, 1, 2002, 1});
    // The fields end at byte 12, or at byte 16 for function 23 with its second range; one byte
    // less is refused.
    EXPECT_FALSE(parseRequestHeader(single.data(), 7));
    EXPECT_FALSE(parseRequestHeader(single.data(), 11));
    EXPECT_FALSE(parseRequestHeader(combined.data(), 15));
    EXPECT_TRUE(parseRequestHeader(combined.data(), 16));
}
