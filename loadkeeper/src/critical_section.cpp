/*
 * Sets up the numbered mutexes that protect shared state and ends the program when one is misused.
 * init_critical_section_variables has to run before a section is used, because the three named
 * pointers are null until then and locking a null element only logs. Each element pairs its mutex
 * with cse_lock_state, which goes from 0 to 1 on lock and back to 0 on unlock.
 */
#include "critical_section.h"

#include <cerrno>
#include <cstdlib>

#include "logging.h"

critical_section_manager_s critical_section_manager;
critical_section_elem_s *dhcp_config_cs_elem_ptr = nullptr;
critical_section_elem_s *auto_int_config_cs_elem_ptr = nullptr;
critical_section_elem_s *file_write_cs_elem_ptr = nullptr;

void init_critical_section_variables() {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  // With this type a second lock by the holder returns EDEADLK instead of hanging, and an unlock
  // by another thread returns an error.
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ERRORCHECK);
  critical_section_manager.count = 9;
  for (int i = 0; i < 9; ++i) {
    critical_section_elem_s &elem = critical_section_manager.elems[i];
    elem.id = static_cast<uint32_t>(i);
    elem.cse_lock_state = 0;
    pthread_mutex_init(&elem.mutex, &attr);
  }
  pthread_mutexattr_destroy(&attr);
  dhcp_config_cs_elem_ptr = get_critical_section_elem(&critical_section_manager, 6);
  auto_int_config_cs_elem_ptr = get_critical_section_elem(&critical_section_manager, 7);
  file_write_cs_elem_ptr = get_critical_section_elem(&critical_section_manager, 8);
}

critical_section_elem_s *get_critical_section_elem(critical_section_manager_s *manager, int id) {
  if (manager == nullptr || id < 0 || id >= manager->count) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "CRITICAL SECTION ERROR : ID %d not exists..\n", id);
    return nullptr;
  }
  return &manager->elems[id];
}

void critical_section_lock(critical_section_elem_s *element) {
  if (element == nullptr) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "CRITICAL SECTION LOCK ERROR: Mutex is null\n");
    return;
  }
  const int rc = pthread_mutex_lock(&element->mutex);
  // Counted only once the mutex is held; a value above 1 means that lock and unlock calls do not
  // balance.
  const int32_t state = rc == 0 ? ++element->cse_lock_state : 0;
  if (rc == EDEADLK || state > 1) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "CRITICAL SECTION LOCK ERROR: Mutex is already locked. ID: %d\n",
                static_cast<int>(element->id));
    exit(1);
  }
}

void critical_section_unlock(critical_section_elem_s *element) {
  if (element == nullptr) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "CRITICAL SECTION UNLOCK ERROR: Mutex is null\n");
    return;
  }
  // A non-holder's unlock fails with EPERM; the program ends then anyway. The
  // state is read before the unlock: afterwards it belongs to the next holder.
  const int32_t state = --element->cse_lock_state;
  const int rc = pthread_mutex_unlock(&element->mutex);
  if (rc != 0 || state < 0) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR,
                "CRITICAL SECTION UNLOCK ERROR: critical_section_elem_ptr->cse_lock_state < 0\n");
    exit(1);
  }
}
