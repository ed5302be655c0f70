// Reading the members of a CALLRESULT payload: tokenized once, members
// looked up by key anywhere in the answer (idTagInfo's status included).
#pragma once

#include <cstddef>

#include "json/jsonTokenizer.h"

enum { ANSWER_TOKENS = 128 };

struct AnswerMembers {
    const char *text;
    JsonToken tokens[ANSWER_TOKENS];
    int count;
};

// Tokenizes the payload; a text that is not an object is logged and read as
// far as it goes.
void readAnswerMembers(const char *payload, AnswerMembers &members);

// Copies the value of the member named key into dest (cut to destSize - 1);
// 1 when the member is there, 0 when not (dest is then empty).
int answerMember(const AnswerMembers &members, const char *key, char *dest, size_t destSize);

// Logs the idTagInfo, expiryDate and parentIdTag members found ("- key: value").
void logIdTagInfo(const AnswerMembers &members);

// Logs the heading and the payload of an answer that changes nothing.
void logAnswer(const char *heading, const char *payload);
