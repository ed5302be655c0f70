#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

// Reads the members of one bus message and remembers the first one that was
// missing or of the wrong kind, so a handler can drop the whole message.
class MessageReader {
public:
    using Path = std::initializer_list<const char *>;

    explicit MessageReader(const nlohmann::json &message) : message_(message) {}

    const nlohmann::json &message() const { return message_; }

    // A JSON integer, a floating-point number cut toward zero or a boolean,
    // within the signed 32-bit range.
    int32_t integer(Path path) { return integer(message_, path); }
    int32_t integer(const nlohmann::json &object, Path path);
    // 0 unless the member is a number.
    int32_t numberOrZero(Path path);
    std::string text(Path path) { return text(message_, path); }
    std::string text(const nlohmann::json &object, Path path);
    // An array member; nullptr after recording the failure.
    const nlohmann::json *array(const nlohmann::json &object, Path path);
    // Answers whether the member is present at all.
    bool has(const nlohmann::json &object, Path path) const;

    bool ok() const { return error_.empty(); }
    const std::string &error() const { return error_; }

private:
    const nlohmann::json *find(const nlohmann::json &object, Path path) const;
    const nlohmann::json *require(const nlohmann::json &object, Path path);
    void fail(Path path, const char *problem);

    const nlohmann::json &message_;
    std::string error_;
};
