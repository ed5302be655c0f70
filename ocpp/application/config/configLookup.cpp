/*
 * Scans the key table from the start and returns the first case-insensitive match.
 */
#include "config/configLookup.h"

#include <strings.h>


#include "config/configKeyTable.h"

int findConfigurationKey(const std::string &name)
{
    for (int i = 0; i < configurationKeyCount; i++)
        if (strcasecmp(configurationKeyTable[i].name, name.c_str()) == 0)
            return i;
    return -1;
}
