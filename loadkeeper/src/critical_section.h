#pragma once
#include <pthread.h>
#include <cstdint>

// Nine numbered sections; misuse (relock by the holder, unlock by a
// non-holder) ends the program, so the mutexes are error-checking.
struct critical_section_elem_s {
  uint32_t id;
  int32_t cse_lock_state;
  pthread_mutex_t mutex;
};

struct critical_section_manager_s {
  int32_t count;
  critical_section_elem_s elems[9];
};

extern critical_section_manager_s critical_section_manager;
extern critical_section_elem_s *dhcp_config_cs_elem_ptr;     // 6: configured-yet test
extern critical_section_elem_s *auto_int_config_cs_elem_ptr; // 7: neighbours and role
extern critical_section_elem_s *file_write_cs_elem_ptr;      // 8: working-parameter files

void init_critical_section_variables();
critical_section_elem_s *get_critical_section_elem(critical_section_manager_s *manager, int id);
void critical_section_lock(critical_section_elem_s *element);
void critical_section_unlock(critical_section_elem_s *element);

// Holds one section for a scope.
class CriticalSectionGuard {
public:
  explicit CriticalSectionGuard(critical_section_elem_s *element) : element(element) {
    critical_section_lock(element);
  }
  ~CriticalSectionGuard() { critical_section_unlock(element); }
  CriticalSectionGuard(const CriticalSectionGuard &) = delete;
  CriticalSectionGuard &operator=(const CriticalSectionGuard &) = delete;

private:
  critical_section_elem_s *element;
};
