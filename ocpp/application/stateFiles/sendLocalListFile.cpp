/*
 * Adds text to the end of a collecting file and syncs it, all under the state-file lock so that
 * pieces from different threads do not mix. The file grows in place instead of being replaced, and
 * no separator is put between pieces, so the caller's text must bring its own.
 */
#include "stateFiles/sendLocalListFile.h"

#include <cstdio>
#include <unistd.h>

#include "logging.h"
#include "stateFiles/stateFile.h"
#include "station/stationPaths.h"

void appendSendLocalListFile(const std::string &text)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "sendLocalListFile is written\n");
    std::lock_guard<std::mutex> guard(stateFileLock());
    FILE *file = fopen(holmakPath("sendLocalListFile.json").c_str(), "a");
    if (!file) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Unable to create sendLocalListFile.\n");
        return;
    }
    if (fwrite(text.data(), 1, text.size(), file) != text.size())
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "sendLocalListFile write failed\n");
    // Flushing comes before fsync because fsync covers just what has already left the stdio
    // buffer.
    printf("Rc for sendLocalListFile flush is %d..\n", fflush(file));
    printf("Rc for sendLocalListFile sync is %d..\n", fsync(fileno(file)));
    fclose(file);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "sendLocalListFile is created.\n");
}
