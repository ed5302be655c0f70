// The local list and the authorisation cache as the station finds them:
// written by the smart-charging service and by an earlier run of ocpp.
#pragma once

#include <string>
#include <vector>

// /var/lib/holmak/locallist.db with these idTags listed as Accepted.
void writeLocalList(const std::vector<std::string> &acceptedIdTags);
// /var/lib/holmak/authocache.db holding these idTags (stored with their zero byte, as ocpp does).
void writeAuthorizationCache(const std::vector<std::string> &idTags);
