// The connector-group master's routing of the messages the central system
// sends: the station serves only its own connector, so a request for
// connectors 2 to 5 is neither answered nor acted on.
#pragma once

// Whether received messages take the master's route (NumberOfConnectors 2 or more).
bool connectorGroupRouting();

// One whole received message, in place of the frame parser.
void masterFrameDispatcher(const char *text);
// Connectors 2 to 5 are dropped; any other number goes to the frame parser.
void forwardToConnector(const char *text, int connectorId);
// The request object's own top-level "connectorId", or 0 when it names none
// (or names one that is no integer, which its handler then refuses).
int parseConnectorId(const char *requestObject);
