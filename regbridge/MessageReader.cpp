/*
 * Walks nested JSON objects along a path of keys and turns what it finds into plain values. The
 * typed readers go through require, which looks the member up with find and reports a missing one
 * to fail; a wrong kind is reported there too. A failed read still returns 0, an empty text or
 * nullptr, so a caller has to check ok() before using the values.
 */
#include "MessageReader.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

std::optional<int32_t> toInteger(const nlohmann::json &value)
{
    constexpr double lowest = std::numeric_limits<int32_t>::min();
    constexpr double highest = std::numeric_limits<int32_t>::max();
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    // Tested before is_number_integer, which is also true for unsigned values: a huge uint64_t
    // read as int64_t could turn negative and pass the range check.
    if (value.is_number_unsigned()) {
        auto number = value.get<uint64_t>();
        if (number > static_cast<uint64_t>(highest))
            return std::nullopt;
        return static_cast<int32_t>(number);
    }
    if (value.is_number_integer()) {
        auto number = value.get<int64_t>();
        if (number < lowest || number > highest)
            return std::nullopt;
        return static_cast<int32_t>(number);
    }
    if (value.is_number_float()) {
        // Cut before the range check, so 2147483647.9 becomes 2147483647 and passes.
        double number = std::trunc(value.get<double>());
        // Written as a negated "inside" test because comparisons with NaN are false, which refuses
        // NaN as well.
        if (!(number >= lowest && number <= highest))
            return std::nullopt;
        return static_cast<int32_t>(number);
    }
    return std::nullopt;
}

}

// An empty path answers the object itself. A member holding JSON null counts as found.
const nlohmann::json *MessageReader::find(const nlohmann::json &object, Path path) const
{
    const nlohmann::json *current = &object;
    for (const char *key : path) {
        if (!current->is_object())
            return nullptr;
        auto member = current->find(key);
        if (member == current->end())
            return nullptr;
        current = &*member;
    }
    return current;
}

bool MessageReader::has(const nlohmann::json &object, Path path) const
{
    return find(object, path) != nullptr;
}

void MessageReader::fail(Path path, const char *problem)
{
    // Later failures often follow from the first, so the first text stays.
    if (!error_.empty())
        return;
    std::string name;
    for (const char *key : path)
        name += (name.empty() ? "" : ".") + std::string(key);
    error_ = "member " + name + " " + problem;
}

const nlohmann::json *MessageReader::require(const nlohmann::json &object, Path path)
{
    const nlohmann::json *member = find(object, path);
    if (member == nullptr)
        fail(path, "is missing");
    return member;
}

int32_t MessageReader::integer(const nlohmann::json &object, Path path)
{
    const nlohmann::json *member = require(object, path);
    if (member == nullptr)
        return 0;
    auto value = toInteger(*member);
    if (!value) {
        fail(path, "is not a 32-bit number");
        return 0;
    }
    return *value;
}

// A missing member, a text or a boolean gives 0 without an error, but a number outside the 32-bit
// range still fails the message through integer.
int32_t MessageReader::numberOrZero(Path path)
{
    const nlohmann::json *member = find(message_, path);
    if (member == nullptr || !member->is_number())
        return 0;
    return integer(message_, path);
}

std::string MessageReader::text(const nlohmann::json &object, Path path)
{
    const nlohmann::json *member = require(object, path);
    if (member == nullptr)
        return {};
    if (!member->is_string()) {
        fail(path, "is not a text");
        return {};
    }
    return member->get<std::string>();
}

const nlohmann::json *MessageReader::array(const nlohmann::json &object, Path path)
{
    const nlohmann::json *member = require(object, path);
    if (member == nullptr)
        return nullptr;
    if (!member->is_array()) {
        fail(path, "is not an array");
        return nullptr;
    }
    return member;
}
