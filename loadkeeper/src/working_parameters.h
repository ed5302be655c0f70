#pragma once
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <sys/types.h>

class EvcsEvNode;
namespace Json {
class Value;
}

// Working parameters read back from the file at the master's start.
struct EvcsWorkingParameterRow {
  uint64_t serial_no;
  int8_t vehicle_row;
  uint8_t vip;
  uint8_t phase_type;
  int32_t timestamp;
  uint8_t ev_type;
  uint16_t connection_time;
  uint16_t charging_time;
  uint8_t phase_no;
  uint16_t instant_charge_current[3];
  uint16_t instant_available_current[3];
  uint16_t instant_min_current[3];
  uint16_t instant_max_current[3];
};

struct EvcsWorkingParameters {
  uint8_t num_of_entry;
  uint8_t next_row;
  int32_t timestamp;
  EvcsWorkingParameterRow rows[32];
};

extern EvcsWorkingParameters evcs_working_parameters;
extern int32_t start_time; // moment of the last successful restore
void evcs_working_parameters_init();

// The rows of the vehicles queued in this run, mirrored in
// /var/lib/holmak/device_working_parameters.json; whole-file reads and
// writes under critical section 8.
class WorkingParameterFile {
public:
  explicit WorkingParameterFile(const std::string &path) : path(path) {}

  void setPath(const std::string &value) { path = value; }
  const std::string &getPath() const { return path; }
  void setNumOfEntry(const uint8_t &value) { num_of_entry = value; }
  uint8_t getNumOfEntry() const { return num_of_entry; }

  // Appends the vehicle's row; a vehicle row of kChooseRow lets the writer choose it.
  void writeRow(const EvcsEvNode &ev, uint8_t vip, int32_t vehicle_row, int64_t now,
                EvcsWorkingParameters &restored);
  // Takes the vehicle's row out and closes the gap.
  void deleteRow(const EvcsEvNode &ev);

  static constexpr int32_t kChooseRow = -100;

private:
  // The file's document: the one last written here while the file is
  // unchanged since, else parsed from the file.
  Json::Value takeRoot();
  bool storeRoot(Json::Value &&root);

  std::string path;
  uint8_t num_of_entry = 0; // rows this run has in the file
  std::shared_ptr<Json::Value> written_root;
  struct FileStamp {
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
    unsigned writes;
  } written_stamp = {};
};

extern WorkingParameterFile working_parameter_file;

// True when the file can be opened for reading; a missing file is created empty.
bool ensure_working_file(const std::string &path);
// Replaces the file's content with the document (indented form) and a newline.
bool write_working_file(const std::string &path, const Json::Value &root);
