#pragma once

#include <string>

// The text of a bus frame as it may go into the day log: the value of every
// "idTag" member, at any depth, replaced by "***"; every other byte as it was.
// Card ids are personal data and stay out of /var/log. Works on any text,
// JSON or not.
std::string withIdTagsHidden(const char *text);
