/*
 * Turns OCPP status texts into codes by exact comparison with one of two tables. Both public
 * functions print or log the text and go through lookUp, which gives STATUS_OTHER for null and for
 * words its table lacks.
 */
#include "statusWords.h"

#include <cstdio>
#include <cstring>

#include "logging.h"

namespace {

struct StatusWord {
    const char *text;
    StatusWordCode code;
};

const StatusWord statusWords[] = {
    {"Inoperative", STATUS_INOPERATIVE}, {"Operative", STATUS_OPERATIVE}, {"Hard", STATUS_HARD},
    {"Soft", STATUS_SOFT},               {"Accepted", STATUS_ACCEPTED},   {"Blocked", STATUS_BLOCKED},
    {"Expired", STATUS_EXPIRED},         {"Invalid", STATUS_INVALID},     {"ConcurrentTx", STATUS_CONCURRENT_TX},
};

// Accepted alone is in both tables: Pending gives STATUS_PENDING here but STATUS_OTHER through
// statusWordToCode.
const StatusWord bootStatusWords[] = {
    {"Accepted", STATUS_ACCEPTED}, {"Pending", STATUS_PENDING}, {"Rejected", STATUS_REJECTED}};

template <size_t N>
StatusWordCode lookUp(const StatusWord (&table)[N], const char *text)
{
    for (const StatusWord &word : table)
        if (text && strcmp(text, word.text) == 0)
            return word.code;
    return STATUS_OTHER;
}

}  // namespace

StatusWordCode statusWordToCode(const char *text)
{
    // A null pointer must not reach %s.
    printf("PROCESSING STATUS\nstatus: %s\n", text ? text : "");
    return lookUp(statusWords, text);
}

StatusWordCode bootStatusFromText(const char *text)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "PROCESSING STATUS\n");
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "status: %s\n", text ? text : "");
    return lookUp(bootStatusWords, text);
}
