// One change of one configuration key: recognised without regard to letter
// case, checked, answered, kept in the store, written back to webconfig.db
// and told to the station agent where it concerns it.
#pragma once

#include <string>

enum ConfigChangeStatus {
    CHANGE_ACCEPTED,
    CHANGE_REJECTED,
    CHANGE_REBOOT_REQUIRED,
    CHANGE_NOT_SUPPORTED
};

// The status text of the ChangeConfiguration answer.
const char *configChangeStatusText(ConfigChangeStatus status);

// Applies the change and returns its status. While changeAnswerWanted is 1
// the status is answered to the request uniqueId; the flag is 0 afterwards.
ConfigChangeStatus applicationChangeBUFFER(const std::string &key, const std::string &value, const char *uniqueId);

// Queues the ChangeConfiguration answer (unique id, status text). The
// protocol's answer is registered at start-up; without one nothing is answered.
using ConfigChangeAnswer = void (*)(const char *uniqueId, const char *status);
void setConfigChangeAnswer(ConfigChangeAnswer answer);
