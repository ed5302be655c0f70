// The row the offline replay has sent and waits to hear answered. A row
// leaves the store only once its answer arrived, so a kill or a lost link
// before that sends it again, from its own row and in its own place.
#pragma once

#include <string>

void markReplayedRowSent(int rowId, const std::string &uniqueId);
// The unique id of the frame sent for the row, when known only after it was queued.
void noteReplayedFrameId(const std::string &uniqueId);
// Deletes the answered row and moves the cursor past it.
void replayedRowAnswered();
// The central system answered the replayed frame uniqueId with a CALLERROR:
// sending it again would only stop the replay there, so its row goes too.
void replayedFrameRefused(const char *uniqueId);
// The link went: the row stays and is sent again at the next replay.
void replayedRowLost();
// Whether uniqueId is the id of the frame the replay sent last: such a frame
// that meets a lost link is not stored a second time.
bool isReplayedFrame(const std::string &uniqueId);
