/*
 * Feeds a MessageReassembly pieces of frames and checks the verdict on each piece and the text
 * held at the end. A message may span several pieces of one frame and several frames, and every
 * completed one here ends with a final piece that has nothing remaining in its frame. The limit
 * covers the bytes held, the bytes of the piece and those its frame still announces, so a message
 * can be refused before its data arrives.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/messageReassembly.h"

namespace {

struct Piece {
    std::string data;
    // Bytes of the same frame still to come after this piece. In the case of two frames, the first
    // piece has 3 bytes and announces 3 more, which the second brings.
    size_t frameRemaining;
    bool final;
    bool binary;
    MessageReassembly::Result expected;
};

struct Case {
    const char *name;
    std::vector<Piece> pieces;
    std::string text;  // after the last piece, when it completes a message
};

using R = MessageReassembly;

// Each case on a fresh reassembly with a limit of 16 bytes.
template <size_t N>
void runCases(const Case (&cases)[N])
{
    for (const Case &c : cases) {
        MessageReassembly reassembly(16);
        for (const Piece &p : c.pieces)
            EXPECT_EQ(reassembly.add({p.data.data(), p.data.size(), p.frameRemaining, p.final, p.binary}), p.expected)
                << c.name;
        // Looked at only after the last piece. A refused message must leave no text, even when
        // earlier pieces were accepted.
        EXPECT_EQ(reassembly.text(), c.text) << c.name;
    }
}

TEST(MessageReassembly, PiecesMakeOneMessageWithinTheLimit)
{
    const Case cases[] = {
        {"one piece", {{"[3,\"a\",{}]", 0, true, false, R::kComplete}}, "[3,\"a\",{}]"},
        {"three pieces of two frames",
         {{"[3,", 3, false, false, R::kIncomplete}, {"\"a\"", 0, false, false, R::kIncomplete},
          {",{}]", 0, true, false, R::kComplete}},
         "[3,\"a\",{}]"},
        {"exactly the limit", {{std::string(16, 'x'), 0, true, false, R::kComplete}}, std::string(16, 'x')},
        {"announced to exactly the limit",
         {{std::string(6, 'x'), 10, false, false, R::kIncomplete}, {std::string(10, 'y'), 0, true, false, R::kComplete}},
         std::string(6, 'x') + std::string(10, 'y')},
        {"empty message", {{"", 0, true, false, R::kComplete}}, ""},
    };
    runCases(cases);
}

TEST(MessageReassembly, TooLongOrBinaryIsRefusedAtTheFirstPieceThatShowsIt)
{
    // In the later frame, 10 bytes held, 1 arriving and 6 announced make 17, one over the limit.
    // The binary piece is 18 bytes long, so it is over the limit too, yet the verdict is kBinary.
    const Case cases[] = {
        {"header announces 2^62 bytes", {{"[3,", size_t(1) << 62, false, false, R::kTooLong}}, ""},
        {"header announces the most a length can say", {{"", SIZE_MAX, false, false, R::kTooLong}}, ""},
        {"one byte over the limit", {{std::string(17, 'x'), 0, true, false, R::kTooLong}}, ""},
        {"a later frame announces too much",
         {{std::string(10, 'x'), 0, false, false, R::kIncomplete}, {"y", 6, false, false, R::kTooLong}},
         ""},
        {"binary frame", {{"[2,\"1\",\"Reset\",{}]", 0, true, true, R::kBinary}}, ""},
    };
    runCases(cases);
}

TEST(MessageReassembly, NextMessageStartsEmpty)
{
    // One object serves all the messages here, since the point is what carries over from one to
    // the next.
    MessageReassembly reassembly(16);
    ASSERT_EQ(reassembly.add({"abc", 3, 0, true, false}), R::kComplete);
    ASSERT_EQ(reassembly.add({"de", 2, 0, true, false}), R::kComplete);
    EXPECT_EQ(reassembly.text(), "de");
    // Refused for its 101 bytes. The complete message that follows must start empty, without the
    // "x" and without waiting for the rest of the refused frame.
    ASSERT_EQ(reassembly.add({"x", 1, 100, false, false}), R::kTooLong);
    ASSERT_EQ(reassembly.add({"fg", 2, 0, true, false}), R::kComplete);
    EXPECT_EQ(reassembly.text(), "fg");
}

}  // namespace
