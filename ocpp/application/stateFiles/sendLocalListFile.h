// sendLocalListFile.json: SendLocalList requests collected for the smart-charging service.
#pragma once

#include <string>

void appendSendLocalListFile(const std::string &text);
