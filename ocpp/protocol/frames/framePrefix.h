// What every frame builder shares: the CALL and CALLRESULT prefixes, and the
// finish that appends the payload and the closing bracket and queues the frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "requestIdSlots.h"

// Room for "[2,", a unique id of up to 63 characters, the action and the commas.
enum { FRAME_PREFIX_MAX = 128 };

// No id slot: the answer to this CALL is not matched.
const RequestIdSlot NO_REQUEST_ID_SLOT = REQUEST_ID_SLOT_COUNT;

// [2,"<fresh uuid>","<action>", into frame; the id goes into the slot's list
// and into uniqueId (64 bytes) when given.
void prepareCPInitiatedMessageFirstPart(const char *action, char *frame, size_t frameSize, RequestIdSlot slot,
                                        char *uniqueId = nullptr);
// [3,"<uniqueId>", into frame.
void prepareServerInitiatedMessageFirstPart(const char *uniqueId, char *frame, size_t frameSize);

// Appends payload and "]" to the prefix in frame; a writer error or a frame
// that does not fit is logged with the builder's name. 0 when complete.
int completeFrame(const char *builder, char *frame, size_t frameSize, const char *payload, int writerResult);

// Appends payload and "]" to the prefix in frame and queues it for the
// connector. A payload the writer reported an error for (writerResult not 0)
// or a frame that does not fit is never sent: logged with the builder's name.
// 0 when queued.
int finishOutgoingFrame(const char *builder, char *frame, size_t frameSize, const char *payload, int writerResult,
                        int connectorId);

// The station's own connector id.
int ownConnectorId();

// The text cut to at most maxLength bytes (the OCPP CiString limit), never
// inside a UTF-8 sequence.
std::string cutToOcppLength(const std::string &text, size_t maxLength);

// A CALL whose payload is {"status":"<status>"} (the status notifications); 0 when queued.
int sendStatusOnlyRequest(const char *builder, const char *action, RequestIdSlot slot, const char *status);
