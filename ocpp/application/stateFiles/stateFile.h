// The JSON state files under /var/lib/holmak/: each holds one small object,
// is rewritten whole and synced, and is read back at start-up.
#pragma once

#include <functional>
#include <mutex>
#include <string>

// Serialises writing and reading of the state files between threads. Taken
// only after the JSON writer's lock is released.
std::mutex &stateFileLock();

// Replaces the file with text: a temporary file beside it is written and
// synced, renamed over the old one and the directory synced, so a power loss
// leaves either the old or the new file. 0 on success, -1 on failure (logged).
int writeStateFile(const std::string &path, const char *text);

// Builds a one-level object with the JSON writer and writes it; members are
// added by addMembers between the begin and close of the document. A document
// the writer reports an error for is logged and not written.
int writeStateObject(const std::string &path, size_t capacity, bool pretty, const std::function<void()> &addMembers);
// The same, but stillWanted is asked while the state-file lock is held and
// nothing is written when it says no (returns 1 then).
int writeStateObjectIf(const std::string &path, size_t capacity, bool pretty, const std::function<void()> &addMembers,
                       const std::function<bool()> &stillWanted);

// Reads at most capacity - 1 bytes. 0 when the file was opened, -1 when not.
int readStateFile(const std::string &path, size_t capacity, std::string &text);

// Walks the members of the first object in text: memberFound(index into
// names, value text) for every member named in names (nullptr-terminated);
// other members are logged and skipped. Only the first member is looked at
// when firstOnly is set. Parse errors are logged; members found before the
// error still count.
void parseStateMembers(std::string text, unsigned tokenCapacity, const char *const *names, bool firstOnly,
                       const std::function<void(int, const std::string &)> &memberFound);

// Reads the file and walks its members as parseStateMembers does. Logs
// openFailure when the file cannot be opened. Returns -1 then, 0 for an
// empty file, 1 when its members were walked.
int readStateMembers(const std::string &path, size_t capacity, unsigned tokenCapacity, const char *openFailure,
                     const char *const *names, const std::function<void(int, const std::string &)> &memberFound);

bool stateFileExists(const std::string &path);
// The same, logging existsLine or missingLine.
bool stateFileExistsLogged(const std::string &path, const char *existsLine, const char *missingLine);
void removeStateFile(const std::string &path);

// Decimal value of a member's text (0 when it holds no number).
int stateFileNumber(const std::string &value);
