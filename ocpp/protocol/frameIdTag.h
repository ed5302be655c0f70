#pragma once

#include <string>

// The idTag as a transaction frame carries it: at most 20 characters. A longer
// one (a FreeModeRFID may hold 31) is cut, with one WARNING line naming the action.
std::string frameIdTag(const char *idTag, const char *action);
