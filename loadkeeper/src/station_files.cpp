/*
 * Handles the station's configuration marker, the two IPsec files and the running of external
 * commands. The marker is written as text plus a newline, and the check accepts just that form of
 * OK, recording the result in ip_status. Clearing IPsec empties both files before it runs the stop
 * command, whose result is ignored.
 */
#include "station_files.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "logging.h"

std::string config_marker_path = "/var/lib/holmak/config.txt";
std::string ipsec_conf_path = "/etc/ipsec.conf";
std::string ipsec_secrets_path = "/etc/ipsec.secrets";
unsigned char ip_status = 0;

bool write_config_marker(const char *text) {
  FILE *file = fopen(config_marker_path.c_str(), "w");
  if (file == nullptr) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "cannot write %s: %s\n", config_marker_path.c_str(), strerror(errno));
    return false;
  }
  const bool written = fprintf(file, "%s\n", text) > 0;
  // Closes the file even after a failed print; buffered data may meet its write error only here.
  return fclose(file) == 0 && written;
}

int config_maintenance_function() {
  FILE *file = fopen(config_marker_path.c_str(), "r+");
  if (file == nullptr) {
    logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "config_maintenance_function is finished.\n");
    exit(1);
  }
  char content[16] = {};
  const size_t length = fread(content, 1, sizeof(content) - 1, file);
  fclose(file);
  // Needs exactly three bytes: O, K and the newline pass, a bare OK has two and fails.
  if (length == 3 && strncmp(content, "OK", 2) == 0) {
    ip_status = 1;
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "ip status ok\n");
    return 1;
  }
  ip_status = 0;
  return 0;
}

static void truncate_file(const std::string &path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd >= 0)
    close(fd);
}

int run_command(const char *const argv[]) {
  const pid_t child = fork();
  if (child < 0)
    return -1;
  if (child == 0) {
    // The program's own blocked signals are none of the command's business.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Returns only on failure, so the caller then sees exit status 127 rather than -1.
    execvp(argv[0], const_cast<char *const *>(argv));
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR)
      return -1;
  }
  // A command ended by a signal has no exit status and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void deleteIpsecParametersAll() {
  truncate_file(ipsec_secrets_path);
  truncate_file(ipsec_conf_path);
  const char *const ipsec_stop[] = {"ipsec", "stop", nullptr};
  run_command(ipsec_stop);
}
