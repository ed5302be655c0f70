// One energy manager as fast as it can go: reads every input register in
// blocks of 125, then writes the alive word; prints requests per second.
//
//   regbridge_bench_client PORT SECONDS
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <modbus.h>

namespace {
constexpr int INPUT_REGISTER_COUNT = 1514;
// The most registers one Modbus read request may ask for.
constexpr int BLOCK = 125;
constexpr int ALIVE_WORD = 6000;
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PORT SECONDS\n", argv[0]);
        return 2;
    }
    int port = std::atoi(argv[1]);
    auto length = std::chrono::seconds(std::atoi(argv[2]));
    modbus_t *client = modbus_new_tcp("127.0.0.1", port);
    if (client == nullptr || modbus_connect(client) != 0) {
        std::fprintf(stderr, "cannot connect to port %d: %s\n", port, modbus_strerror(errno));
        return 1;
    }
    uint16_t registers[BLOCK];
    long requests = 0;
    long failures = 0;
    auto start = std::chrono::steady_clock::now();
    auto end = start + length;
    // The clock is checked only between rounds of 13 reads and one write, so the last round can
    // run past the end.
    while (std::chrono::steady_clock::now() < end) {
        for (int first = 0; first < INPUT_REGISTER_COUNT; first += BLOCK) {
            // The last block takes the rest: 1514 is 12 * 125 + 14, so the thirteenth read starts
            // at 1500 and asks for 14.
            int count = first + BLOCK <= INPUT_REGISTER_COUNT ? BLOCK : INPUT_REGISTER_COUNT - first;
            // The comparison adds 0 or 1, so a failed or short read counts as one failure,
            // whatever its size.
            failures += modbus_read_input_registers(client, first, count, registers) != count;
            ++requests;
        }
        failures += modbus_write_register(client, ALIVE_WORD, 1) != 1;
        ++requests;
    }
    // The rate uses the time really spent, including the part of the last round beyond the end.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.0f\n", requests / seconds);
    if (failures > 0)
        std::fprintf(stderr, "%ld of %ld requests failed\n", failures, requests);
    modbus_close(client);
    modbus_free(client);
    // The exit status is 1 as soon as one request failed.
    return failures > 0;
}
