/*
 * Rebuilds the CA bundle of one kind by appending the listed certificates, then those of
 * localcerts, to a temporary file. While appending, addCertificate notes in a map which link
 * should point at which file, and updateLinks then brings the symbolic links in the folder into
 * line with that map. Last, the temporary file is synced, closed and renamed over the bundle. An
 * input that cannot be copied is logged and the rebuild goes on.
 */
#include "certificates/caBundle.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "logging.h"
#include "station/stationPaths.h"

namespace {

// The wanted target of one link name. done is set once the folder scan has met a link of that
// name, so the later pass creates only the absent ones.
struct BundleLink {
    std::string target;
    bool done = false;
};

// write may take fewer bytes than asked, so the loop moves on by what was taken until nothing is
// left. An interrupted call is repeated; another error, or a write of nothing, gives false.
bool writeAll(int fd, const char *bytes, size_t length)
{
    while (length > 0) {
        ssize_t written = write(fd, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

bool appendFile(int bundle, const std::string &path)
{
    int in = open(path.c_str(), O_RDONLY);
    if (in < 0)
        return false;
    char block[8192];
    ssize_t got;
    bool ok = true;
    while (ok && (got = read(in, block, sizeof block)) > 0)
        ok = writeAll(bundle, block, static_cast<size_t>(got));
    // read ends with 0 at the end of the file and -1 on an error, so only 0 means the file was
    // copied whole.
    ok = ok && got == 0;
    close(in);
    // The extra newline keeps the END line of this file apart from the BEGIN line of the next when
    // the file has no final line break.
    return ok && writeAll(bundle, "\n", 1);
}

void addCertificate(int bundle, const std::string &path, std::map<std::string, BundleLink> &links)
{
    std::string name = bundleLinkName(path);
    // The base name was empty, as for a path ending in a slash or a file called just .crt.
    if (name == ".pem") {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "Cannot open path: %s\n", path.c_str());
        return;
    }
    // Two paths that give the same link name share one entry and the later path wins, though both
    // are appended to the bundle.
    links[name].target = path;
    if (!appendFile(bundle, path))
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "Warning! Cannot copy to bundle: %s\n", path.c_str());
}

std::string linkTarget(const std::string &path)
{
    char target[4096];
    ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
    // readlink writes no terminating zero, so the string is built from the returned length.
    return length < 0 ? std::string() : std::string(target, static_cast<size_t>(length));
}

// Both kinds keep their links in the one folder: an unknown link is removed
// only when it is dangling or points at a slot of this kind.
bool staleLink(const std::string &target, const char *slotPrefix)
{
    struct stat status;
    std::string name = target.substr(target.rfind('/') + 1);
    return stat(target.c_str(), &status) != 0 || name.compare(0, strlen(slotPrefix), slotPrefix) == 0;
}

// Existing links: kept when right, redirected when not, removed when stale.
void updateLinks(const std::string &folder, std::map<std::string, BundleLink> &links, const char *slotPrefix)
{
    if (DIR *directory = opendir(folder.c_str())) {
        while (struct dirent *entry = readdir(directory)) {
            std::string name = entry->d_name;
            std::string path = folder + "/" + name;
            struct stat status;
            // lstat looks at the link itself and not at its target. Regular files, such as the
            // bundles and the temporary file, are passed over.
            if (name[0] == '.' || lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
                continue;
            auto link = links.find(name);
            if (link == links.end()) {
                if (staleLink(linkTarget(path), slotPrefix))
                    unlink(path.c_str());
                continue;
            }
            // Set before the target is compared, so the pass below does not try to create a link
            // that already had its turn here.
            link->second.done = true;
            if (linkTarget(path) == link->second.target)
                continue;
            // symlink does not overwrite an existing name, so the old link has to go first.
            if (unlink(path.c_str()) != 0 || symlink(link->second.target.c_str(), path.c_str()) != 0)
                logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "Warning! Cannot update symlink %s -> %s\n",
                            path.c_str(), link->second.target.c_str());
        }
        closedir(directory);
    }
    for (const auto &link : links) {
        std::string path = folder + "/" + link.first;
        if (!link.second.done && symlink(link.second.target.c_str(), path.c_str()) != 0)
            logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "Warning! Cannot symlink %s -> %s\n", path.c_str(),
                        link.second.target.c_str());
    }
}

}  // namespace

// For example /x/My CA (1).crt gives My_CA_=1=.pem. Without a slash rfind returns npos, and npos +
// 1 wraps to 0, so the whole text is the name.
std::string bundleLinkName(const std::string &certificatePath)
{
    std::string name = certificatePath.substr(certificatePath.rfind('/') + 1);
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".crt") == 0)
        name.resize(name.size() - 4);
    for (char &c : name) {
        if (c == ' ' || c == ',')
            c = '_';
        else if (c == '(' || c == ')')
            c = '=';
    }
    return name + ".pem";
}

void rebuildBundle(CertificateKind kind)
{
    ensureCertificateDirectories();
    const StoreFiles &files = storeFiles(kind);
    std::string folder = sslPath("etcsslcerts");
    // The temporary file lies in the folder of the bundle because rename works only within one
    // file system. mkstemp replaces the six X in the string itself and creates the file for its
    // owner alone, hence the fchmod to 0644.
    std::string temporary = folder + "/bundleXXXXXX";
    int bundle = mkstemp(&temporary[0]);
    if (bundle < 0 || fchmod(bundle, 0644) != 0) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Failed to open temporary file %s for ca bundle\n", temporary.c_str());
        if (bundle >= 0) {
            close(bundle);
            unlink(temporary.c_str());
        }
        return;
    }
    std::map<std::string, BundleLink> links;
    std::ifstream inputs(sslPath(files.bundleInput));
    std::string line;
    while (std::getline(inputs, line)) {
        if (!line.empty() && line[0] != '#' && line[0] != '!')
            addCertificate(bundle, line, links);
    }
    std::string local = sslPath("localcerts");
    if (DIR *directory = opendir(local.c_str())) {
        while (struct dirent *entry = readdir(directory)) {
            if (entry->d_name[0] != '.')
                addCertificate(bundle, local + "/" + entry->d_name, links);
        }
        closedir(directory);
    }
    // Both sources must be gathered by now: a link of this kind that is not in the map is removed.
    updateLinks(folder, links, files.slotPrefix);
    bool written = fsync(bundle) == 0;
    // close stands first in the expression so that it runs even after a failed fsync. Either
    // failure leaves the old bundle in place.
    written = close(bundle) == 0 && written;
    if (!written || rename(temporary.c_str(), (folder + "/" + files.bundle).c_str()) != 0) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "SEC: cannot replace %s\n", files.bundle);
        unlink(temporary.c_str());
    }
}
