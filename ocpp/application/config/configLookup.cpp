#include "config/configLookup.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>

#include "config/configKeyTable.h"
#include "getConfiguration.h"

int findConfigurationKey(const std::string &name)
{
    for (int i = 0; i < configurationKeyCount; i++)
        if (strcasecmp(configurationKeyTable[i].name, name.c_str()) == 0)
            return i;
    return -1;
}

void applicationGetBUFFER(const std::vector<std::string> &requestedKeys, const char *uniqueId)
{
    std::vector<int> found;
    std::vector<std::string> unknown;
    for (const std::string &name : requestedKeys) {
        printf("applicationGetBUFFER : %s\n", name.c_str());
        int index = findConfigurationKey(name);
        if (index < 0) {
            printf("Unknown configurationKey\n");
            if (std::find(unknown.begin(), unknown.end(), name) == unknown.end())
                unknown.push_back(name);
        } else if (std::find(found.begin(), found.end(), index) == found.end()) {
            found.push_back(index);
        }
    }
    getRequestedConfigurationsResponse(uniqueId, found, unknown);
}
