/*
 * Limits an idTag to 20 bytes, ending on a whole UTF-8 character, and turns a null tag into an
 * empty one.
 */
#include "frameIdTag.h"

#include "frames/framePrefix.h"
#include "logging.h"

static const size_t idTagMax = 20;

std::string frameIdTag(const char *idTag, const char *action)
{
    std::string tag = idTag ? idTag : "";
    if (tag.size() <= idTagMax)
        return tag;
    logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "%s: idTag %s cut to %zu characters\n", action, tag.c_str(),
                idTagMax);
    return cutToOcppLength(tag, idTagMax);
}
