// currentLimit.json: the smart-charging current limit, applied again at start-up.
#pragma once

// Writes the limit in amperes, at most the installation's maximum current.
void writeCurrentLimit(int amperes);
// Reads the stored limit and sends it to the power board; a missing file
// restarts the smart-charging service so that it sends its limit again.
void readCurrentLimit();
// Payload of the set-current command for a limit: the limit from 6 A up,
// 1 (which stands for 5 A or less) below; -1 for a negative limit.
int currentLimitCommandPayload(int amperes);
