/*
 * Reads a PEM text from a JSON member that holds either one string or an array of strings, decodes
 * the escapes and joins the parts. On false the caller can ask members.ok(): false there means the
 * request could not be read, true that the text was unacceptable.
 */
#include "certificates/certificateText.h"

#include "json/jsonString.h"
#include "logging.h"

bool readCertificateText(MemberReader &members, const char *key, size_t maxLength, std::string &pem)
{
    std::string written;
    std::vector<std::string> parts;
    if (members.written(key, written) && !written.empty() && written[0] == '[')
        parts = members.optionalStrings(key);
    else
        parts.push_back(members.text(key));
    if (!members.ok()) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "SEC: %s\n", members.error().c_str());
        return false;
    }
    std::string text;
    for (const std::string &part : parts) {
        std::string decoded;
        if (!jsonDecodeString(part, decoded)) {
            logStandard(LOG_COLOUR_ERR, LOG_ERR, "SEC: %s is badly escaped\n", key);
            return false;
        }
        // Parts are joined with nothing between them, so line breaks must come from the strings
        // themselves.
        text += decoded;
    }
    // The limit applies to the decoded text, where an escaped line break counts as one character.
    if (text.empty() || text.size() > maxLength) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "SEC: %s is empty or longer than %zu characters\n", key, maxLength);
        return false;
    }
    pem = text;
    return true;
}
