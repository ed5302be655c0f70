// The reference for the gateway's throughput: libmodbus alone on the same
// mapping, one client after the other, nothing else.
//
//   regbridge_plain_server PORT
#include <cstdio>
#include <cstdlib>
#include <modbus.h>

#include "RegisterMap.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PORT\n", argv[0]);
        return 2;
    }
    modbus_t *context = modbus_new_tcp("127.0.0.1", std::atoi(argv[1]));
    modbus_mapping_t *mapping =
        modbus_mapping_new(0, 0, RegisterMap::HOLDING_REGISTER_COUNT, RegisterMap::INPUT_REGISTER_COUNT);
    int listenSocket = modbus_tcp_listen(context, 1);
    if (mapping == nullptr || listenSocket < 0) {
        std::perror("plain server");
        return 1;
    }
    uint8_t request[MODBUS_TCP_MAX_ADU_LENGTH];
    for (;;) {
        if (modbus_tcp_accept(context, &listenSocket) < 0)
            return 1;
        int length;
        while ((length = modbus_receive(context, request)) >= 0) {
            if (length > 0)
                modbus_reply(context, request, length, mapping);
        }
        modbus_close(context);
    }
}
