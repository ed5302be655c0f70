/*
 * Fetches a firmware image, verifies it when the update is signed, and reports the outcome.
 * downloadFirmware checks the scheme, transfer runs libcurl with writeBlock storing the data, and
 * finish settles the retry flags under stateLock and sends the status. The installer is told last,
 * only after the image is synced to disk and any signature has verified. On each failure the image
 * file is removed.
 */
#include "firmware/firmwareDownload.h"

#include <cstdio>
#include <mutex>
#include <strings.h>
#include <unistd.h>

#include <curl/curl.h>

#include "bus/busOutbound.h"
#include "certificates/certificateChecks.h"
#include "firmware/firmwareRequest.h"
#include "firmwareStatusNotification.h"
#include "logging.h"
#include "records/records.h"
#include "station/stationPaths.h"

namespace {

const char allowedProtocols[] = "http,https,ftp,ftps";
// The timeout is in seconds and holds for each transfer, so three of them can take up to 1800
// seconds.
enum { TRANSFERS = 3, TRANSFER_TIMEOUT = 600 };

// Carries the state of one download across its transfers. The file is opened at the first block of
// a transfer, not before, so an attempt that brings no data leaves the part already stored
// untouched. written counts the bytes stored so far, and resumedFrom is the offset the current
// transfer asked to start from.
struct Output {
    CURL *curl = nullptr;
    std::string path;
    FILE *file = nullptr;
    long written = 0;
    long resumedFrom = 0;
};

// Returns what was written, so a short write aborts the transfer.
size_t writeBlock(char *data, size_t size, size_t count, void *user)
{
    Output &out = *static_cast<Output *>(user);
    if (!out.file) {
        long code = 0;
        curl_easy_getinfo(out.curl, CURLINFO_RESPONSE_CODE, &code);
        // A server that ignores the range sends the whole image again.
        bool append = out.resumedFrom > 0 && code != 200;
        if (!append)
            out.written = 0;
        out.file = fopen(out.path.c_str(), append ? "ab" : "wb");
        if (!out.file) {
            logStandard(LOG_COLOUR_ERR, LOG_ERR, "cannot open %s\n", out.path.c_str());
            return 0;
        }
    }
    size_t bytes = fwrite(data, 1, size * count, out.file);
    out.written += static_cast<long>(bytes);
    return bytes;
}

// A complete transfer: no error, and for HTTP a 200 or 206.
bool complete(CURL *curl, CURLcode result)
{
    if (result != CURLE_OK)
        return false;
    char *scheme = nullptr;
    curl_easy_getinfo(curl, CURLINFO_SCHEME, &scheme);
    // Four characters are compared, so "https" matches too. For FTP there is no such code to
    // check, and libcurl's result alone decides.
    if (!scheme || strncasecmp(scheme, "http", 4) != 0)
        return true;
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    return code == 200 || code == 206;
}

bool closeSynced(Output &out)
{
    if (!out.file)
        return false;
    // fflush empties the stdio buffer into the kernel and fsync takes it to the disk; fsync alone
    // would miss what is still buffered.
    bool ok = fflush(out.file) == 0 && fsync(fileno(out.file)) == 0;
    // fclose stands first in the condition, so the file is closed even when the sync failed.
    ok = fclose(out.file) == 0 && ok;
    out.file = nullptr;
    return ok;
}

bool transfer(const std::string &location)
{
    static std::once_flag global;
    // libcurl's global setup is done once per process, before the first handle, however many
    // downloads follow.
    std::call_once(global, [] { curl_global_init(CURL_GLOBAL_ALL); });
    CURL *curl = curl_easy_init();
    if (!curl)
        return false;
    Output out;
    out.curl = curl;
    out.path = firmwareImagePath();
    curl_easy_setopt(curl, CURLOPT_URL, location.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, allowedProtocols);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, allowedProtocols);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // An HTTP status of 400 or above fails the transfer, so a server's error page is not stored as
    // the image.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    // Peers are checked against the system's bundle alone, never left
    // unverified: libcurl's built-in CA folder would trust the machine's CAs too.
    std::string caBundle = systemPath("certs/ca-bundle.crt");
    curl_easy_setopt(curl, CURLOPT_CAINFO, caBundle.c_str());
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_FTP_USE_EPRT, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(TRANSFER_TIMEOUT));
    // Keeps libcurl from using signals for its timeouts, which would be unsuited to a worker
    // thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBlock);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out);
    bool done = false;
    for (int attempt = 0; attempt < TRANSFERS && !done; attempt++) {
        if (attempt > 0) {
            // Closing the file writes out what is buffered and makes writeBlock open it anew,
            // choosing between append and truncate by the new response.
            if (out.file) {
                fclose(out.file);
                out.file = nullptr;
            }
            out.resumedFrom = out.written;
            curl_easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(out.written));
        }
        CURLcode result = curl_easy_perform(curl);
        done = complete(curl, result);
        printf("%d res is %d\n, data get %ld\n", attempt, result, out.written);
        if (!done)
            logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "curl told us %d (%s)\n", result, curl_easy_strerror(result));
    }
    // An empty image is written by no block; it is still a complete file.
    if (done && !out.file)
        out.file = fopen(out.path.c_str(), "wb");
    // closeSynced is called first, so the file is closed after a failed download too, and a failed
    // sync turns a finished transfer into a failure.
    done = closeSynced(out) && done;
    curl_easy_cleanup(curl);
    return done;
}

// Lock, notify, lock again: stateLock is released while the notification is sent. firmwareAttempts
// is reset on success only, so failures leave the count standing.
void finish(bool downloaded)
{
    {
        std::lock_guard<std::mutex> hold(stateLock);
        PendingCommandState &p = pendingCommandState;
        p.firmwareDownloadRunning = 0;
        p.firmwareUpdatePending = downloaded ? 0 : 1;
        p.firmwareRetryWanted = downloaded ? 0 : 1;
        if (downloaded)
            p.firmwareAttempts = 0;
    }
    firmwareStatusNotificationRequest(downloaded ? "Downloaded" : "DownloadFailed");
    std::lock_guard<std::mutex> hold(stateLock);
    // The notification marks a retry as wanted; a finished download wants none.
    if (downloaded)
        pendingCommandState.firmwareRetryWanted = 0;
}

}  // namespace

bool isAllowedFirmwareScheme(const std::string &location)
{
    // The scheme is what stands before "://" and its case does not matter: "HTTPS" passes, while
    // "file" or a location without "://" is refused.
    size_t end = location.find("://");
    if (end == std::string::npos)
        return false;
    std::string scheme = location.substr(0, end);
    for (const char *allowed : {"http", "https", "ftp", "ftps"}) {
        if (strcasecmp(scheme.c_str(), allowed) == 0)
            return true;
    }
    return false;
}

bool downloadFirmware()
{
    // Taken once, so the location, signature and retrieve date used below belong to the same
    // request.
    FirmwareRequest request = currentFirmwareRequest();
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Entered CURL \n");
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "address: %s \n", locationForLog(request.location).c_str());
    // The scheme check stands first, so a refused location never reaches libcurl.
    bool downloaded = isAllowedFirmwareScheme(request.location) && transfer(request.location);
    if (!isAllowedFirmwareScheme(request.location))
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "firmware location scheme not allowed\n");
    // Anything but 1 counts as not verified, an error in the check included. An update that is not
    // signed skips this step.
    if (downloaded && request.signedUpdate &&
        verifyFileSignature(firmwareImagePath(), firmwareCertificatePath(), request.signature) != 1) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "firmware signature does not verify\n");
        unlink(firmwareImagePath().c_str());
        downloaded = false;
    }
    if (!downloaded) {
        // Never a partial or unverified image for the installer.
        unlink(firmwareImagePath().c_str());
    }
    // Flags and status are settled before the installer hears of the image, so no retry is still
    // marked as wanted when sendFirmwareUpdate runs.
    finish(downloaded);
    if (downloaded)
        sendFirmwareUpdate(request.retrieveDate.c_str());
    return downloaded;
}
