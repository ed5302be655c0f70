// Copies of received and sent frames fit for the log: the Basic-authorisation
// password and the user-info of a location never reach a log line.
#pragma once

#include <string>

// The text with every "value" that sits beside an AuthorizationKey key
// replaced by "***" and the user-info of every "location" URL replaced by
// "***"; a text that names either but cannot be read is withheld.
std::string redactSecrets(const char *text);

// The location for log lines: user and password between "://" and "@" become "***".
std::string locationForLog(const std::string &location);
