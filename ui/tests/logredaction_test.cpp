/*
 * Compares the whole text returned by withIdTagsHidden with the expected log text, so spacing,
 * member order and characters outside an idTag value count too.
 */
#include <gtest/gtest.h>

#include "logredaction.h"

TEST(LogRedaction, IdTagValuesAreHiddenAndTheRestKept)
{
    struct Case {
        const char *frame;
        const char *logged;
    };
    // The value's kind does not matter: string, number and object all become the quoted "***". In
    // "A\"B\\" the escaped quote does not end the value, the one after the doubled backslash does.
    // A value cut off midway gains a closing quote.
    const Case cases[] = {
        {R"({"type":"Authorize","idTag":"04A1B2C3"})", R"({"type":"Authorize","idTag":"***"})"},
        {"{\n    \"idTag\" : \"04A1B2C3\",\n    \"type\": \"ReserveNow\"\n}",
         "{\n    \"idTag\" : \"***\",\n    \"type\": \"ReserveNow\"\n}"},
        {R"({"type":"ReserveNow","reservation":{"idTag":"A","expiryDate":"x"},"idTag":"B"})",
         R"({"type":"ReserveNow","reservation":{"idTag":"***","expiryDate":"x"},"idTag":"***"})"},
        {R"({"idTag":"A\"B\\","status":"Accepted"})", R"({"idTag":"***","status":"Accepted"})"},
        {R"({"idTag":12345678,"type":"Authorize"})", R"({"idTag":"***","type":"Authorize"})"},
        {R"({"idTag":{"id":"A"},"idTagInfo":{"status":"Blocked"}})", R"({"idTag":"***","idTagInfo":{"status":"Blocked"}})"},
        // A text that only mentions the name is no member.
        {R"({"note":"idTag","x":"\"idTag\":1"})", R"({"note":"idTag","x":"\"idTag\":1"})"},
        // Cut frames and other text.
        {R"({"type":"Authorize","idTag":"04A1)", R"({"type":"Authorize","idTag":"***")"},
        {R"({"type":"Authorize","idTag":)", R"({"type":"Authorize","idTag":)"},
        {"not json", "not json"},
        {"", ""},
    };
    // One failing row does not stop the others, and the streamed frame tells which row it was.
    for (const Case &c : cases)
        EXPECT_EQ(withIdTagsHidden(c.frame), c.logged) << c.frame;
}
