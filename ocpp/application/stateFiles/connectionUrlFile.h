// connectionURL.json: a central-system URL that overrides the settings until
// it is proven by an answered BootNotification or fails three times.
#pragma once

#include <string>

// 0 once the file is written.
int writeConnectionURL(const std::string &url);
bool isConnectionUrlFileExist();
// Reads the file and applies it with parseConnectionUrlFile.
void readConnectionUrlFile();
// Applies the override text: OCPP enabled, the URL in use and its parts.
void parseConnectionUrlFile(const std::string &text);
void removeConnectionUrlFile();
