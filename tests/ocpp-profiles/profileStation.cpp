#include "profileStation.h"

using nlohmann::json;

std::vector<json> ProfileStation::serviceMessages(const std::string &type, size_t from) const
{
    std::vector<json> found;
    std::vector<standins::Frame> frames = smart.frames();
    for (size_t i = from; i < frames.size(); i++) {
        if (!standins::receivedFrom("Smart", type)(frames[i]))
            continue;
        json message = json::parse(frames[i].body, nullptr, false);
        // A body that is not a JSON object is kept as null, so it still counts and shows up in
        // comparisons.
        found.push_back(message.is_object() ? message.value("data", json()) : json());
    }
    return found;
}

bool ProfileStation::waitForServiceMessages(const std::string &type, size_t count, size_t from)
{
    return eventually([&] { return serviceMessages(type, from).size() >= count; });
}

std::string ProfileStation::currentOffered(size_t from)
{
    nextCall("MeterValues", from);
    // The new mark is set after the first MeterValues arrived, so this waits for a later one.
    json second = nextCall("MeterValues", mark());
    for (const json &value : second["params"]["meterValue"][0]["sampledValue"])
        if (value.value("measurand", "") == "Current.Offered")
            return value.value("value", "");
    ADD_FAILURE() << "no Current.Offered in " << second.dump();
    return "";
}
