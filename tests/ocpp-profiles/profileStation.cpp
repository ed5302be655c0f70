#include "profileStation.h"

using nlohmann::json;
using namespace std::chrono_literals;

namespace {
const auto answerTimeout = 10s;
}  // namespace

json ProfileStation::answer(const std::string &action, const json &params, const std::string &tag)
{
    central.call(action, params, tag);
    auto record = central.waitFor([&](const json &r) { return r.value("tag", "") == tag; }, answerTimeout);
    if (!record) {
        ADD_FAILURE() << tag << ": no answer";
        return json();
    }
    EXPECT_EQ(record->value("event", ""), "commandResult") << record->dump();
    return (*record)["result"];
}

json ProfileStation::rawAnswer(const std::string &uniqueId, const std::string &action, const std::string &request)
{
    size_t from = mark();
    central.sendRaw("[2," + json(uniqueId).dump() + "," + json(action).dump() + "," + request + "]");
    json answered;
    auto record = central.waitFor(
        [&](const json &r) {
            if (r.value("event", "") != "message" || r.value("outbound", true))
                return false;
            json frame = json::parse(r.value("message", ""), nullptr, false);
            if (!frame.is_array() || frame.size() < 3 || frame[1] != uniqueId)
                return false;
            answered = frame;
            return true;
        },
        answerTimeout, from);
    if (!record)
        ADD_FAILURE() << action << " " << request.substr(0, 80) << ": no answer";
    return answered;
}

std::vector<json> ProfileStation::serviceMessages(const std::string &type, size_t from) const
{
    std::vector<json> found;
    std::vector<standins::Frame> frames = smart.frames();
    for (size_t i = from; i < frames.size(); i++) {
        if (!standins::receivedFrom("Smart", type)(frames[i]))
            continue;
        json message = json::parse(frames[i].body, nullptr, false);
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
    json second = nextCall("MeterValues", mark());
    for (const json &value : second["params"]["meterValue"][0]["sampledValue"])
        if (value.value("measurand", "") == "Current.Offered")
            return value.value("value", "");
    ADD_FAILURE() << "no Current.Offered in " << second.dump();
    return "";
}
