// Hands each CALLRESULT to the answer parser of the request it answers,
// found by its unique id in the request-id slots.
#pragma once

// Routes one CALLRESULT payload (the answer object) by its unique id.
void processCallResultUid(const char *uniqueId, const char *payload);

// Makes the frame parser use processCallResultUid.
void registerCallResultRouter();
