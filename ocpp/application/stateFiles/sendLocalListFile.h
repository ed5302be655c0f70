// sendLocalListFile.json: SendLocalList requests collected for the smart-charging service.
#pragma once

#include <string>

// Used by SendLocalList and its multi-piece receive.
void appendSendLocalListFile(const std::string &text);
