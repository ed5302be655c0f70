#include "simulation.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>

#include "logging.h"

uint8_t simulation_mode = 0;
uint32_t master_ip_addr = 0;
char master_ip_addr_str[32] = "";

bool parse_command_line(int argc, char *argv[]) {
  if (argc == 1)
    return true;
  if (argc != 3) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "Parameter Error:\n");
    return false;
  }
  if (strcmp(argv[1], "slave") != 0) {
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Second parameter must be slave :\n");
    return false;
  }
  in_addr address;
  if (strlen(argv[2]) >= sizeof(master_ip_addr_str) || inet_pton(AF_INET, argv[2], &address) != 1) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "Parameter Error:\n");
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "simulation ip addr is no IPv4 address : %.31s\n", argv[2]);
    return false;
  }
  simulation_mode = 1;
  master_ip_addr = address.s_addr;
  snprintf(master_ip_addr_str, sizeof(master_ip_addr_str), "%s", argv[2]);
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "simulation ip addr : %s\n", master_ip_addr_str);
  return true;
}
