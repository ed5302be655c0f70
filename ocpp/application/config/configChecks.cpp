/*
 * Decides whether the text of a configuration value is acceptable and turns lists of measurand
 * names into flags in the shared store. validateConfigValue picks one checker by kind and stores
 * nothing, so it can run before a value is kept. The measurand functions write the flag arrays in
 * configValues under the store lock. Selecting only sets flags, so a new list needs
 * clearMeasurandSet first and parseMeasurandList second. The check refuses a list with an unknown
 * name, while the parser logs that name and goes on.
 */
#include "config/configChecks.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <regex.h>
#include <vector>

#include "config/configStore.h"
#include "logging.h"

static const size_t workTextCapacity = 255;
static const char *const dimmingLevels = "veryLow/low/mid/high/timeBased/";
static const char *const timeOfDayPattern = "^([0-1][0-9]|2[0-3]):[0-5][0-9]$";

// Only the ASCII letters a to z change, whatever the locale, so a Turkish locale cannot alter how
// i is mapped. The bytes of other UTF-8 letters pass through as they are.
static std::string upperCased(std::string text)
{
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Fields between separators; empty fields are kept.
static std::vector<std::string> splitText(const std::string &text, const char *separators)
{
    std::vector<std::string> fields;
    std::string field;
    for (char c : text) {
        // strchr also finds the terminating zero of separators, so a zero byte inside text splits
        // it too.
        if (strchr(separators, c)) {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field is added even when empty, so the result has at least one element: an empty
    // text gives one empty field, and "a,b," gives a, b and an empty one. isValidMeasurandList
    // relies on this when it reads names[0].
    fields.push_back(field);
    return fields;
}

int parseBoolText(const std::string &text)
{
    std::string upper = upperCased(text);
    if (upper == "TRUE")
        return 1;
    if (upper == "FALSE")
        return 0;
    return -1;
}

bool parseConfigInteger(const std::string &text, int &value)
{
    if (text.empty())
        return false;
    // strtoll would accept leading blanks, a sign and trailing letters, so digits are tested
    // first: "+5", "-5" and "5s" are refused, while "007" gives 7.
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    // strtoll does not reset errno on success, so an older ERANGE must be cleared first.
    // 2147483647 passes, 2147483648 fails against INT_MAX and a text of 30 nines fails with
    // ERANGE. On failure value keeps its old content.
    errno = 0;
    long long number = strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || number > INT_MAX)
        return false;
    value = static_cast<int>(number);
    return true;
}

// The match is exact, so "voltage" is refused. The names must stay in step with selections in
// selectMeasurand, or a name could pass the check and then set no flag.
int isSupportedMeasurand(const std::string &name)
{
    static const char *const supported[] = {"Energy.Active.Import.Register", "Voltage", "Current.Import",
                                            "Current.Import.L1", "Current.Import.L2", "Current.Import.L3",
                                            "Power.Active.Import", "Current.Offered", "Power.Offered"};
    for (const char *candidate : supported)
        if (name == candidate)
            return 1;
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "No data,  :%s\n", name.c_str());
    return 0;
}

static bool isValidMeasurandList(const std::string &list)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "okuma başladi ..........................\n");
    std::vector<std::string> names = splitText(list, ",");
    // The first name counts even when empty, so an empty list is not valid.
    if (!isSupportedMeasurand(names[0]))
        return false;
    // Empty fields after the first are skipped: "Voltage,,Power.Offered" is valid, ",Voltage" is
    // not.
    for (size_t i = 1; i < names.size(); i++) {
        if (names[i].empty())
            continue;
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "token : %s\n", names[i].c_str());
        if (!isSupportedMeasurand(names[i]))
            return false;
    }
    return true;
}

static bool isInCodeList(const std::string &value, const std::string &codes)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "length %d \n", static_cast<int>(value.size()));
    std::string upperValue = upperCased(value);
    // Slash and blank both separate codes. The empty field after the closing slash of
    // dimmingLevels is skipped, so an empty value matches no code; "MID" matches mid.
    for (const std::string &code : splitText(codes, "/ ")) {
        if (code.empty())
            continue;
        std::string upperCode = upperCased(code);
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "lang %s upper %s \n", code.c_str(), upperCode.c_str());
        if (upperValue == upperCode)
            return true;
    }
    return false;
}

// Both parts need two digits: 07:30 and 23:59 pass, 7:30 and 24:00 do not.
static bool isTimeOfDay(const std::string &value)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "str: %s\n", value.c_str());
    regex_t pattern;
    if (regcomp(&pattern, timeOfDayPattern, REG_EXTENDED | REG_NOSUB) != 0) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Could not compile regex\n");
        return false;
    }
    int rc = regexec(&pattern, value.c_str(), 0, nullptr, 0);
    bool found = false;
    if (rc == 0) {
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "Pattern found.\n");
        found = true;
    } else if (rc == REG_NOMATCH) {
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "Pattern not found.\n");
    } else {
        char message[128];
        // regerror still needs the compiled pattern, so regfree has to come after it.
        regerror(rc, &pattern, message, sizeof(message));
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Regex match failed: %s\n", message);
    }
    regfree(&pattern);
    return found;
}

bool validateConfigValue(const std::string &value, int kind)
{
    std::string work = value.substr(0, workTextCapacity);
    int number = 0;
    switch (kind) {
    case CHECK_BOOL:
        return parseBoolText(work) != -1;
    case CHECK_INT:
        return parseConfigInteger(work, number);
    case CHECK_LIST:
        return isValidMeasurandList(work);
    case CHECK_LANGUAGE:
        return isInCodeList(work, configText(ConfigKey::SupportedDisplayLanguages));
    case CHECK_LEVEL:
        return isInCodeList(work, dimmingLevels);
    case CHECK_TIME:
        return isTimeOfDay(work);
    default:
        return false;
    }
}

// The pointer leads into the shared configValues, so callers take the store lock first and hold it
// while they use the flags. An unknown set gives nullptr, which they must test for.
static unsigned char *measurandSet(int set)
{
    if (set == METER_VALUES_SET)
        return configValues.meterValuesMeasurands;
    if (set == STOP_TXN_SET)
        return configValues.stopTxnMeasurands;
    return nullptr;
}

void clearMeasurandSet(int set)
{
    std::lock_guard<std::recursive_mutex> guard(configStoreLock());
    unsigned char *flags = measurandSet(set);
    if (flags)
        memset(flags, 0, MEASURAND_COUNT);
}

void selectMeasurand(const std::string &name, int set)
{
    // The lock is recursive because readOcppConfigurations already holds it when it gets here
    // through parseMeasurandList.
    std::lock_guard<std::recursive_mutex> guard(configStoreLock());
    unsigned char *flags = measurandSet(set);
    if (!flags) {
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "None Type\n");
        return;
    }
    static const struct {
        const char *name;
        int first;
        int last;
        const char *label;
    } selections[] = {
        {"Energy.Active.Import.Register", MEASURAND_ENERGY_ACTIVE_IMPORT, MEASURAND_ENERGY_ACTIVE_IMPORT, "Energy"},
        {"Voltage", MEASURAND_VOLTAGE, MEASURAND_VOLTAGE, "Voltage"},
        {"Current.Import", MEASURAND_CURRENT_IMPORT_L1, MEASURAND_CURRENT_IMPORT_L3, "Current"},
        {"Current.Import.L1", MEASURAND_CURRENT_IMPORT_L1, MEASURAND_CURRENT_IMPORT_L1, "Current L1"},
        {"Current.Import.L2", MEASURAND_CURRENT_IMPORT_L2, MEASURAND_CURRENT_IMPORT_L2, "Current L2"},
        {"Current.Import.L3", MEASURAND_CURRENT_IMPORT_L3, MEASURAND_CURRENT_IMPORT_L3, "Current L3"},
        {"Power.Active.Import", MEASURAND_POWER_ACTIVE_IMPORT, MEASURAND_POWER_ACTIVE_IMPORT, "Power"},
        {"Current.Offered", MEASURAND_CURRENT_OFFERED, MEASURAND_CURRENT_OFFERED, "Current Offered"},
        {"Power.Offered", MEASURAND_POWER_OFFERED, MEASURAND_POWER_OFFERED, "Power Offered"},
    };
    for (const auto &selection : selections) {
        if (name != selection.name)
            continue;
        // The range includes last. Current.Import sets L1, L2 and L3 in one go, which needs their
        // indices to be consecutive; the other rows set a single flag.
        for (int i = selection.first; i <= selection.last; i++)
            flags[i] = 1;
        logStandard(LOG_COLOUR_INFO, LOG_INFO, set == STOP_TXN_SET ? "Stop Message %s : %d\n" : "%s : %d\n",
                    selection.label, flags[selection.first]);
        return;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "No data  :%s\n", name.c_str());
}

void parseMeasurandList(const std::string &list, int set)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "okuma basladi ..........................\n");
    // Flags set earlier stay set. "Voltage,Foo" selects Voltage and only logs Foo.
    for (const std::string &name : splitText(list, ",")) {
        if (name.empty())
            continue;
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "token : %s\n", name.c_str());
        selectMeasurand(name, set);
    }
}
