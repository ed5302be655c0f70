#pragma once
#include <string>

// Files and commands of the station that the load manager touches.

// The configuration marker that discovery waits for.
extern std::string config_marker_path; // "/var/lib/holmak/config.txt"
// Replaces the marker's content with the text and a newline; false when it cannot be written.
bool write_config_marker(const char *text);
// 1 when the marker says OK, 0 otherwise; ends the program when the marker is missing.
// Callers hold critical section 6, which guards ip_status.
int config_maintenance_function();
extern unsigned char ip_status;

// Empties the IPsec files and stops IPsec.
extern std::string ipsec_conf_path;    // "/etc/ipsec.conf"
extern std::string ipsec_secrets_path; // "/etc/ipsec.secrets"
void deleteIpsecParametersAll();

// Runs a program found on PATH with its arguments, without a shell, and waits
// for it; its exit status, or -1 when it could not be run.
int run_command(const char *const argv[]);
