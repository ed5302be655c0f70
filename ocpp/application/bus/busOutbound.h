// Messages of this program on the message router: answers and notices for the
// station agent and the display, and commands for the power board.
#pragma once

#include <cstdint>

enum BusMessageKind {
    BUS_BOARD_COMMAND_3 = 3,
    BUS_SET_CURRENT = 10,
    BUS_UNLOCK_CONNECTOR = 11,
    BUS_BOARD_COMMAND_13 = 13,
    BUS_LED_MODE = 19,
    BUS_BOARD_COMMAND_20 = 20,
    BUS_BOARD_COMMAND_24 = 24,
    BUS_AUTHORIZATION_RESPONSE = 8,
    BUS_RFID_AUTHENTICATION = 25,
    BUS_RESERVE_NOW = 27,
    BUS_FIRMWARE_UPDATE = 28,
    BUS_AGENT_COMMAND = 29,
    BUS_CANCEL_RESERVATION = 30,
    BUS_GENERAL_STATUS = 31,
    BUS_CHANGE_AVAILABILITY = 32,
    BUS_CONNECTION_NOTICE = 33,
    BUS_FREE_MODE = 34,
    BUS_BOARD_COMMAND_37 = 37,
    BUS_BOARD_VERSION_REQUEST = 40,
    BUS_SERIAL_REQUEST = 41,
    BUS_CELLULAR_REQUEST = 42,
    BUS_CONNECTION_STATUS = 43,
    BUS_OCPP_OFFLINE = 45,
    BUS_LOCKABLE_CABLE = 46,
    BUS_UNBALANCED_LOAD = 47,
    BUS_DISPLAY_LANGUAGE = 48,
    BUS_BACKLIGHT_SETTINGS = 49,
    BUS_LED_SETTINGS = 50,
    BUS_FREE_MODE_RFID = 51
};

// Status numbers of the AuthorizationResponse argument.
enum StatusWordCode {
    STATUS_ACCEPTED = 0,
    STATUS_BLOCKED = 1,
    STATUS_EXPIRED = 2,
    STATUS_INVALID = 3,
    STATUS_CONCURRENT_TX = 4,
    STATUS_PENDING = 5,
    STATUS_REJECTED = 6,
    STATUS_INOPERATIVE = 26,
    STATUS_OPERATIVE = 27,
    STATUS_OTHER = 28,
    STATUS_HARD = 29,
    STATUS_SOFT = 30,
    STATUS_TIMEOUT = 31
};

enum { BUS_MESSAGE_CAPACITY = 256, BUS_VALUE_TEXT = 32 };

// The texts a message carries, copied out of the records before it is written.
struct BusMessageValues {
    char idTag[BUS_VALUE_TEXT];        // AuthorizationResponse; empty: no idTag member
    char expiryDate[BUS_VALUE_TEXT];   // ReserveNow
    char connectorId[BUS_VALUE_TEXT];
    char reservationIdTag[BUS_VALUE_TEXT];
    char reservationId[BUS_VALUE_TEXT];  // ReserveNow, CancelReservation
    char freeModeRfid[BUS_VALUE_TEXT];
    char retrieveDate[BUS_VALUE_TEXT];   // firmwareUpdate
    char displayLanguage[BUS_VALUE_TEXT];
    char dimmingLevel[BUS_VALUE_TEXT];   // backlight or LED settings
    char dimmingSunrise[BUS_VALUE_TEXT];
    char dimmingSunset[BUS_VALUE_TEXT];
};

// Writes the message of a kind into buffer (pretty, four spaces per level).
// Returns the writer's code (0 when whole), or -1 for a kind without a message.
int buildBusMessage(int kind, int argument, const BusMessageValues &values, char *buffer, uint32_t capacity);

// Builds and sends one message on the router; a kind without a message sends nothing.
void uart_message(int kind, int argument);
// "firmwareUpdate" with the image's place and the request's retrieve date.
void sendFirmwareUpdate(const char *retrieveDate);
