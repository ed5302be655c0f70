#include "smartcharge_service.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

namespace standins {

namespace {

using nlohmann::json;

std::string utcNow()
{
    std::time_t now = std::time(nullptr);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
    return text;
}

// The first limit of the first chargingSchedulePeriod anywhere in the value.
std::optional<double> firstLimit(const json &value)
{
    if (value.is_object()) {
        auto periods = value.find("chargingSchedulePeriod");
        if (periods != value.end() && periods->is_array() && !periods->empty() && (*periods)[0].is_object()) {
            auto limit = (*periods)[0].find("limit");
            if (limit != (*periods)[0].end() && limit->is_number())
                return limit->get<double>();
        }
        for (const auto &member : value.items())
            if (auto limit = firstLimit(member.value()))
                return limit;
    } else if (value.is_array()) {
        for (const auto &element : value)
            if (auto limit = firstLimit(element))
                return limit;
    }
    return std::nullopt;
}

// The SendLocalList CALLs the program appended to the file, whose list the
// service takes over; the file is consumed.
std::optional<json> takeLastSendLocalList()
{
    std::ifstream file(kSendLocalListFile);
    if (!file)
        return std::nullopt;
    std::stringstream text;
    text << file.rdbuf();
    file.close();
    std::ofstream(kSendLocalListFile, std::ios::trunc);
    std::optional<json> last;
    std::string rest = text.str();
    size_t position = 0;
    while ((position = rest.find('[', position)) != std::string::npos) {
        // Frames are appended one after another without separators: parse one at a time.
        json frame;
        size_t end = position;
        int depth = 0;
        bool inString = false;
        for (; end < rest.size(); end++) {
            char c = rest[end];
            if (inString) {
                if (c == '\\')
                    end++;
                else if (c == '"')
                    inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '[' || c == '{') {
                depth++;
            } else if ((c == ']' || c == '}') && --depth == 0) {
                break;
            }
        }
        frame = json::parse(rest.substr(position, end + 1 - position), nullptr, false);
        if (frame.is_array() && frame.size() == 4 && frame[1].is_string())
            last = frame;
        position = end + 1;
    }
    return last;
}

}  // namespace

std::string compositeScheduleMessage(int duration, int periods)
{
    json list = json::array();
    for (int i = 0; i < periods; i++)
        list.push_back({{"startPeriod", i * 60}, {"limit", 16.0}, {"numberPhases", 3}});
    json schedule = {{"duration", duration}, {"chargingRateUnit", "A"}, {"chargingSchedulePeriod", list}};
    json data = {{"status", "Accepted"}, {"connectorId", 1}, {"scheduleStart", utcNow()},
                 {"chargingSchedule", schedule}};
    return json({{"type", "CompositeSchedule"}, {"data", data}}).dump();
}

SmartChargeService::SmartChargeService(std::string address) : router_("smartcharge", std::move(address)) {}

SmartChargeService::~SmartChargeService() { stop(); }

void SmartChargeService::start()
{
    router_.start([this](const Frame &frame) { handle(frame); });
}

void SmartChargeService::stop() { router_.stop(); }

void SmartChargeService::sendCurrentLimit(int amperes)
{
    sendToSmart(json({{"type", "currentLimit"}, {"value", amperes}}).dump());
}

void SmartChargeService::sendPing() { sendToSmart(R"({"type":"Ping"})"); }

void SmartChargeService::setAnswering(bool answering)
{
    std::lock_guard<std::mutex> guard(mutex_);
    answering_ = answering;
}

void SmartChargeService::setCompositePeriods(int periods)
{
    std::lock_guard<std::mutex> guard(mutex_);
    periods_ = periods;
}

void SmartChargeService::reply(const std::string &body) { router_.sendTo(kSmartIdentity, body); }

void SmartChargeService::handle(const Frame &frame)
{
    json message = json::parse(frame.body, nullptr, false);
    if (!message.is_object() || !message.contains("type") || !message["type"].is_string())
        return;
    const std::string type = message["type"];
    int periods;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (!answering_)
            return;
        periods = periods_;
    }
    const json data = message.value("data", json());
    if (type == "SetChargingProfileMessage" || type == "RemoteStartProfileMessage") {
        if (auto limit = firstLimit(data))
            sendCurrentLimit(static_cast<int>(*limit));
    } else if (type == "ClearChargingProfileMessage") {
        reply(R"({"type":"clearChargingProfile","data":"Accepted"})");
    } else if (type == "command" && data.is_object() && data.value("commandId", 0) == 3) {
        json duration = data.value("payload", json());
        reply(compositeScheduleMessage(duration.is_number_integer() ? duration.get<int>() : 0, periods));
    } else if (type == "SendLocalListMessage") {
        if (auto call = takeLastSendLocalList()) {
            const json &request = (*call)[3];
            bool empty = !request.is_object() || !request.contains("localAuthorizationList") ||
                         request["localAuthorizationList"].empty();
            reply(json({{"type", "sendLocalList"}, {"data", "Accepted"}, {"empty", empty ? 1 : 0},
                        {"uniqueId", (*call)[1]}})
                      .dump());
        }
    } else if (type == "start_diagnostics") {
        std::string cpid = data.is_object() ? data.value("CPID", std::string()) : std::string();
        reply(json({{"type", "diagnosticsFileReady"}, {"filename", cpid + "-diagnostics.zip"}}).dump());
        reply(R"({"type":"diagnosticsStatus","status":"Uploaded"})");
    }
}

}  // namespace standins
