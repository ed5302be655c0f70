// Copies of received and sent frames fit for the log: the Basic-authorisation
// password never reaches a log line.
#pragma once

#include <string>

// The text with every "value" that sits beside an AuthorizationKey key
// replaced by "***"; a text that names the key but cannot be read is withheld.
std::string redactSecrets(const char *text);
