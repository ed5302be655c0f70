// localListVersion.json, written by the smart-charging service.
#pragma once

bool isLocalListVersionFileExist();
// The local list version for GetLocalListVersion; 0 when the file cannot be read.
long readLocalListVersion();
