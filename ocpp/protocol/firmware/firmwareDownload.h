// One firmware download attempt: the image fetched with libcurl (a transfer
// and up to two resumed ones), checked, synced, then "Downloaded" and
// "firmwareUpdate", or "DownloadFailed" and a retry wanted.
#pragma once

#include <string>

// Runs on the worker thread the supervisor started; true when downloaded.
bool downloadFirmware();

// The scheme of a location the transfer may use (http, https, ftp, ftps).
bool isAllowedFirmwareScheme(const std::string &location);
