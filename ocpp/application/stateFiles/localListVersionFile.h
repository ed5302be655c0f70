// localListVersion.json, written by the smart-charging service.
#pragma once

// Used by GetLocalListVersion and SendLocalList.
bool isLocalListVersionFileExist();
// Used by GetLocalListVersion: the local list version; 0 when the file cannot be read.
long long readLocalListVersion();
