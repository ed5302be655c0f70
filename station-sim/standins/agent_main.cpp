// station-agent: the stand-in station agent for the run command.
// Records to $STATION_ROOT/records/agent.jsonl; commands (one per line) on
// the FIFO $STATION_ROOT/control/agent, usually written by station-sim/play:
//   card IDTAG | plug | unplug | charge | stop | meter
//   station STATUS | connector STATUS [ERRORCODE [VENDORERRORCODE]]
//   send IDENTITY JSON | dlm | answer REQUEST on|off|DELAY_MS
#include "control.h"
#include "station_agent.h"

#include <cstdio>
#include <exception>
#include <map>
#include <string>

using standins::StationAgent;

namespace {

// Starts from a default policy each time, so a delay given earlier is not carried into the new
// one. "on" passes the defaults, "off" disables the answer, and other text is read as
// milliseconds: "250" gives a 250 ms delay. Text that is not a number makes std::stoi throw.
void answerCommand(StationAgent &agent, const std::string &request, const std::string &how)
{
    standins::AnswerPolicy policy;
    if (how == "off")
        policy.answer = false;
    else if (how != "on")
        policy.delay = std::chrono::milliseconds(std::stoi(how));
    agent.setAnswer(request, policy);
}

// The line must contain at least one word, because words[0] is read unchecked; serveControlFifo
// drops blank lines beforehand. Errors are thrown and printed by that loop, which then continues.
void command(StationAgent &agent, const std::string &line)
{
    std::vector<std::string> words = standins::splitCommand(line);
    const std::string verb = words[0];
    // Splitting again with a limit of three turns send X {"a": 1} into the verb, X and the
    // complete text {"a": 1}.
    if (verb == "send")
        words = standins::splitCommand(line, 3);  // the frame keeps its blanks
    // Index 0 is the verb, so arguments count from 1. A missing word gives the fallback if there
    // is one and otherwise an exception naming its position.
    auto arg = [&](size_t i, const char *fallback = nullptr) -> std::string {
        if (i < words.size())
            return words[i];
        if (fallback)
            return fallback;
        throw std::invalid_argument(verb + ": missing argument " + std::to_string(i));
    };
    // Verbs without arguments map straight to member functions. Extra words after them are
    // ignored.
    static const std::map<std::string, void (StationAgent::*)()> simple = {
        {"plug", &StationAgent::plugIn},       {"unplug", &StationAgent::unplug},
        {"charge", &StationAgent::startCharging}, {"stop", &StationAgent::stopCharging},
        {"meter", &StationAgent::sendMeterValues}, {"dlm", &StationAgent::sendDlmSettings},
    };
    auto found = simple.find(verb);
    if (found != simple.end())
        (agent.*found->second)();
    else if (verb == "card")
        agent.presentCard(arg(1));
    else if (verb == "station")
        agent.sendStationStatus(arg(1));
    else if (verb == "connector")
        agent.sendConnectorStatus(arg(1), arg(2, "NoError"), std::stoi(arg(3, "0")));
    else if (verb == "send")
        agent.sendTo(arg(1), arg(2));
    else if (verb == "answer")
        answerCommand(agent, arg(1), arg(2));
    else
        throw std::invalid_argument("unknown command " + verb);
}

}  // namespace

int main()
{
    try {
        StationAgent agent;
        // Recording and the session setting are configured before start(), so they are in place
        // when the agent begins its work.
        agent.router().log().setFile(standins::recordFile("agent"));
        agent.router().setVerbose(true);
        agent.setAutoSession(true);
        agent.start();
        std::printf("agent: router bound at %s\n", standins::kRoutingEndpoint);
        // This call does not return, so the agent captured by reference stays alive for each
        // command. The catch below serves start-up failures, as command exceptions derived from
        // std::exception are handled inside the loop.
        standins::serveControlFifo("agent", [&](const std::string &line) { command(agent, line); });
    } catch (const std::exception &error) {
        std::fprintf(stderr, "station-agent: %s\n", error.what());
        return 1;
    }
}
