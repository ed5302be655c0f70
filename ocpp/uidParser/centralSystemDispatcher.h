// Hands each CALL of the central system to the handler of its action.
#pragma once

// Action with its double quotes, the payload as the frame parser gives it,
// the request's unique id; returns a CentralSystemCallResult. An action
// without a handler is CALL_UNKNOWN_ACTION, which the parser answers.
int dispatchCentralSystemCall(const char *action, const char *payload, const char *uniqueId);

// Makes the frame parser use dispatchCentralSystemCall.
void registerCentralSystemDispatcher();
