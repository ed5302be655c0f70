/*
 * Replaces, reads and parses small JSON files so that neither a power loss nor another thread
 * exposes a half-written one. A write builds its text in memory, takes stateFileLock, asks
 * stillWanted and then swaps the file in by rename. A read copies the text out under the lock and
 * parses it after release, so memberFound may use the lock itself. writeStateFile takes no lock,
 * so a direct caller must already hold it.
 */
#include "stateFiles/stateFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "json/jsonTokenizer.h"
#include "json/jsonWriter.h"
#include "logging.h"

std::mutex &stateFileLock()
{
    // Built on the first call, which C++ makes thread-safe, so it also works from another file's
    // static initialisers.
    static std::mutex lock;
    return lock;
}

static void syncDirectoryOf(const std::string &path)
{
    // The new name survives a power loss only once its directory is synced. "/a/b.json" gives
    // "/a/", a bare "b.json" gives ".". Failures are ignored because the file itself has already
    // been replaced.
    size_t slash = path.rfind('/');
    std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

int writeStateFile(const std::string &path, const char *text)
{
    // Placed beside the target because rename is atomic only within one file system. The name is
    // fixed, so two unlocked writers of the same path would overwrite each other's temporary file.
    std::string temporary = path + ".tmp";
    FILE *file = fopen(temporary.c_str(), "w");
    if (!file) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Unable to create file.\n");
        return -1;
    }
    size_t length = strlen(text);
    bool written = fwrite(text, 1, length, file) == length;
    // The content must be on disk before the rename; otherwise a power loss could leave the final
    // name on an empty or partial file.
    int flushRc = fflush(file);
    printf("Rc for flush is %d..\n", flushRc);
    int syncRc = fsync(fileno(file));
    printf("Rc for sync is %d..\n", syncRc);
    bool closed = fclose(file) == 0;
    // The rename stands last in the chain, so it is tried only when all earlier steps succeeded;
    // on any failure the old file stays as it was.
    if (!written || flushRc != 0 || syncRc != 0 || !closed || rename(temporary.c_str(), path.c_str()) != 0) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Unable to write %s: %s\n", path.c_str(), strerror(errno));
        unlink(temporary.c_str());
        return -1;
    }
    syncDirectoryOf(path);
    return 0;
}

int writeStateObject(const std::string &path, size_t capacity, bool pretty, const std::function<void()> &addMembers)
{
    return writeStateObjectIf(path, capacity, pretty, addMembers, nullptr);
}

int writeStateObjectIf(const std::string &path, size_t capacity, bool pretty, const std::function<void()> &addMembers,
                       const std::function<bool()> &stillWanted)
{
    std::vector<char> buffer(capacity);
    jwBeginDocument(buffer.data(), static_cast<uint32_t>(capacity), JW_OBJECT, pretty ? 1 : 0);
    addMembers();
    // Closing comes before the state-file lock is taken, which keeps the lock order stated in the
    // header; the opposite order elsewhere could deadlock two threads.
    int error = jwClose();
    if (error != JWRITE_OK) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Error: %s at function call %d, %s not written\n", jwErrorText(error),
                    jwErrorCallIndex(), path.c_str());
        return -1;
    }
    std::lock_guard<std::mutex> guard(stateFileLock());
    // Asked after the wait for the lock, since an earlier answer could be out of date by now. An
    // empty function means the write is always wanted.
    if (stillWanted && !stillWanted())
        return 1;
    return writeStateFile(path, buffer.data());
}

int readStateFile(const std::string &path, size_t capacity, std::string &text)
{
    text.clear();
    std::lock_guard<std::mutex> guard(stateFileLock());
    FILE *file = fopen(path.c_str(), "r");
    if (!file)
        return -1;
    // Capacity must be at least 1, or capacity - 1 wraps around. A capacity of 32 keeps at most 31
    // bytes, and a longer file is cut without an error.
    std::vector<char> buffer(capacity, '\0');
    size_t length = fread(buffer.data(), 1, capacity - 1, file);
    fclose(file);
    // Text ends at the first zero byte, so a file that starts with one is treated as empty.
    text.assign(buffer.data(), strnlen(buffer.data(), length));
    printf("%s", text.c_str());
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "while disinda %s\n", text.c_str());
    return 0;
}

// Index one past the token and everything nested in it.
static int skipValue(const JsonToken *tokens, int count, int index)
{
    // Tokens stand in document order, so nested ones start before this token's end: for a value
    // ending at 30, tokens starting at 12 and 20 are skipped and one at 33 stops the loop. The
    // result is at least index + 1, so the caller's walk always advances, even when end is
    // negative.
    int end = tokens[index].end;
    int next = index + 1;
    while (next < count && tokens[next].start >= 0 && tokens[next].start < end)
        next++;
    return next;
}

void parseStateMembers(std::string text, unsigned tokenCapacity, const char *const *names, bool firstOnly,
                       const std::function<void(int, const std::string &)> &memberFound)
{
    // Cuts at the first closing brace wherever it stands, so members must be plain values without
    // '}' in them: {"A":{"B":1},"C":2} would lose C.
    size_t brace = text.find('}');
    if (brace != std::string::npos)
        text.erase(brace + 1); // anything after the first object is ignored

    std::vector<JsonToken> tokens(tokenCapacity);
    JsonTokenizer tokenizer;
    jsonTokenizerInit(&tokenizer);
    int result = jsonTokenize(&tokenizer, text.c_str(), text.size(), tokens.data(), tokenCapacity);
    // Taken from the tokenizer because result is negative after an error, while the tokens found
    // up to then are still walked.
    int count = static_cast<int>(tokenizer.nextToken);
    if (result < 0)
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Failed to parse JSON: %d\n", result);
    if (count < 1 || tokens[0].type != JSON_OBJECT) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Object expected\n");
        if (count < 1)
            return;
    }
    for (int i = 1; i < count;) {
        const JsonToken &key = tokens[i];
        // A key is a finished string with one child and a token after it. The bounds check matters
        // after a parse error, when a key may stand last without its value.
        bool isKey = key.type == JSON_STRING && key.size == 1 && i + 1 < count && key.end >= 0;
        int member = -1;
        for (int n = 0; isKey && names[n]; n++)
            if (jsonKeyEquals(text.c_str(), &key, names[n]) == 0)
                member = n;
        if (member < 0) {
            int length = key.end > key.start ? key.end - key.start : 0;
            logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "Unexpected key: %.*s\n", length, text.c_str() + key.start);
        } else {
            const JsonToken &value = tokens[i + 1];
            // An empty value is not reported, so the caller's field keeps what it was preset to.
            if (value.start >= 0 && value.end > value.start)
                memberFound(member, text.substr(value.start, value.end - value.start));
        }
        if (firstOnly)
            return;
        // A key is skipped together with its value: in {"A":1,"B":2} the walk goes from token 1
        // (A) past token 2 (its value) to token 3 (B).
        i = isKey ? skipValue(tokens.data(), count, i + 1) : skipValue(tokens.data(), count, i);
    }
}

int readStateMembers(const std::string &path, size_t capacity, unsigned tokenCapacity, const char *openFailure,
                     const char *const *names, const std::function<void(int, const std::string &)> &memberFound)
{
    std::string text;
    if (readStateFile(path, capacity, text) != 0) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "%s", openFailure);
        return -1;
    }
    if (text.empty())
        return 0;
    parseStateMembers(text, tokenCapacity, names, false, memberFound);
    return 1;
}

bool stateFileExistsLogged(const std::string &path, const char *existsLine, const char *missingLine)
{
    bool exists = stateFileExists(path);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "%s", exists ? existsLine : missingLine);
    return exists;
}

bool stateFileExists(const std::string &path)
{
    // Needs no lock, since a rewrite swaps the file by rename and its name does not vanish
    // meanwhile. Any stat failure counts as absent.
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

void removeStateFile(const std::string &path)
{
    std::lock_guard<std::mutex> guard(stateFileLock());
    // A file that is already gone is the wanted outcome, so ENOENT is not logged.
    if (unlink(path.c_str()) != 0 && errno != ENOENT)
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Unable to remove %s: %s\n", path.c_str(), strerror(errno));
}

int stateFileNumber(const std::string &value)
{
    // Reads leading digits and ignores the rest: "42abc" gives 42.
    return static_cast<int>(strtol(value.c_str(), nullptr, 10));
}
