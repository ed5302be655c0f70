/*
 * Keeps vehicles in a doubly linked list, VIPs first, and mirrors additions and removals in the
 * working parameter file. AddToEnd looks for a recent stored row of the vehicle, then links it
 * behind the last VIP, at the tail, or by its old order through insert and bubbleSort. Remove
 * unlinks a node, deletes its row and lowers the counts, but does not free the node; the
 * destructor deletes those still linked. The links, head, tail and ev_count have to change
 * together, and some helpers leave part of that to their caller.
 */
#include "service_queue.h"

#include <ctime>

#include "logging.h"

// The orders for new VIPs count up from here: the first gets -32, the next -31. The counter is
// global and is not wound back when a VIP leaves.
int32_t vip_previous_index = -32;

namespace {
const int64_t kRestoreWindowSeconds = 180;

// VIPs stay ahead of every other vehicle whatever their order; the order
// sorts within each group.
bool sorts_before(const EvcsEvNode *a, const EvcsEvNode *b) {
  if (a->getVip() != b->getVip())
    return a->getVip() > b->getVip();
  return a->getOrder() < b->getOrder();
}
} // namespace

EvcsServiceQueueManager::EvcsServiceQueueManager(const MasterConfigFile &config)
    : config(config), fifo_percentage(config.getFifoPercentage()),
      clock([] { return static_cast<int64_t>(time(nullptr)); }) {
  for (int p = 0; p < 3; ++p)
    remaining_current[p] = config.getTotalCurrentLimitPerPhase();
}

EvcsServiceQueueManager::~EvcsServiceQueueManager() {
  EvcsEvNode *ev = head;
  while (ev != nullptr) {
    // The successor is read before the node is deleted.
    EvcsEvNode *next = ev->getNext();
    delete ev;
    ev = next;
  }
}

// A stored row counts only if the start, the stored table and the row itself are each less than
// 180 seconds old. vehicle_row is written only when the result is true.
bool EvcsServiceQueueManager::findRestoredRow(uint64_t ev_id, int64_t t, int32_t &vehicle_row) const {
  if (t - start_time >= kRestoreWindowSeconds)
    return false;
  const EvcsWorkingParameters &restored = evcs_working_parameters;
  // The stored count is capped so that the loop does not look past row 31.
  const unsigned rows = restored.num_of_entry < 32 ? restored.num_of_entry : 32;
  for (unsigned i = 0; i < rows; ++i) {
    const EvcsWorkingParameterRow &row = restored.rows[i];
    // The cast also turns down a timestamp in the future: 10 seconds ahead gives -10, which wraps
    // to 4294967286.
    if (static_cast<uint32_t>(t - restored.timestamp) >= kRestoreWindowSeconds)
      continue;
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "device_found time : %ld\n", static_cast<long>(row.timestamp));
    if (static_cast<uint32_t>(t - row.timestamp) >= kRestoreWindowSeconds)
      continue;
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "ev_id : %llx, file id : %llx\n", static_cast<unsigned long long>(ev_id),
                static_cast<unsigned long long>(row.serial_no));
    if (row.serial_no == ev_id) {
      logStandard(LOG_COLOUR_INFO, LOG_INFO, "device_found\n");
      vehicle_row = row.vehicle_row;
      return true;
    }
  }
  return false;
}

// Leaves ev_count to the caller.
void EvcsServiceQueueManager::linkAtTail(EvcsEvNode *ev) {
  ev->setNext(nullptr);
  ev->setPrev(tail);
  if (tail != nullptr)
    tail->setNext(ev);
  else
    head = ev;
  tail = ev;
}

// A result of 1 means the vehicle is linked and the queue will delete it; 0 means nothing was
// linked and the node stays with the caller. Adding does not touch the per-phase counts, although
// Remove lowers them.
int EvcsServiceQueueManager::AddToEnd(EvcsEvNode *ev, uint8_t vip, uint8_t write_row) {
  const int64_t t = now();
  if (ev == nullptr)
    return 0;
  if (ev_count >= kMaxQueuedVehicles) {
    logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "vehicle %llu refused: %d vehicles queued already\n",
                static_cast<unsigned long long>(ev->getEvId()), kMaxQueuedVehicles);
    return 0;
  }
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "current time : %ld\n", static_cast<long>(t));
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "device time : %ld\n", static_cast<long>(evcs_working_parameters.timestamp));
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "num_of_device : %d\n", evcs_working_parameters.num_of_entry);
  int32_t old_row = 0;
  const bool restored = findRestoredRow(ev->getEvId(), t, old_row);
  ev->setVip(vip != 0 ? 1 : 0);

  if (ev->getVip()) {
    ev->setOrder(vip_previous_index++);
    if (restored) {
      insert(head, ev, old_row);
      bubbleSort(head);
      logStandard(LOG_COLOUR_INFO, LOG_INFO, "old device\n");
      printlist(head);
      slave_parameters_config_write_file(ev, 1, ev->getOrder());
      ++ev_count;
      return 1;
    }
    // Without a VIP at the head, the new one becomes the head. AddToStart does the counting and
    // the row itself, hence the direct return.
    if (head == nullptr || !head->getVip())
      return AddToStart(ev, write_row);
    for (EvcsEvNode *vip_ev = head; vip_ev != nullptr && vip_ev->getVip(); vip_ev = vip_ev->getNext()) {
      EvcsEvNode *after = vip_ev->getNext();
      if (after == nullptr)
        break; // only VIPs queued: the new one joins at the tail
      // The first ordinary vehicle after a VIP marks the end of the VIP group: V1, V2, A becomes
      // V1, V2, new, A.
      if (!after->getVip()) {
        ev->setPrev(vip_ev);
        ev->setNext(after);
        vip_ev->setNext(ev);
        after->setPrev(ev);
        ++ev_count;
        printlist(head);
        slave_parameters_config_write_file(ev, 1, ev->getOrder());
        return 1;
      }
    }
  }

  // Ordinary vehicles get here, and so does a new VIP when only VIPs are queued.
  if (head == nullptr) {
    linkAtTail(ev);
    if (restored)
      ev->setOrder(old_row);
  } else if (!restored) {
    linkAtTail(ev);
  } else {
    // insert appends and the sort moves the node to its place: orders 1 and 4 with old row 2
    // become 1, 2, 4.
    insert(head, ev, old_row);
    bubbleSort(head);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "old device\n");
  }
  if (write_row == 1) {
    // A restored vehicle or a VIP uses its order as the row; any other newcomer has no known row
    // and passes kChooseRow.
    const int32_t vehicle_row = (restored || ev->getVip()) ? ev->getOrder() : WorkingParameterFile::kChooseRow;
    slave_parameters_config_write_file(ev, ev->getVip(), vehicle_row);
  }
  printlist(head);
  ++ev_count;
  return 1;
}

// There is no limit check here, and the row is written as VIP with the order the node already has,
// so the caller sets flag and order first.
int EvcsServiceQueueManager::AddToStart(EvcsEvNode *ev, uint8_t write_row) {
  if (ev == nullptr)
    return 0;
  ev->setPrev(nullptr);
  ev->setNext(head);
  if (head != nullptr)
    head->setPrev(ev);
  else
    tail = ev;
  head = ev;
  if (write_row == 1)
    slave_parameters_config_write_file(ev, 1, ev->getOrder());
  printlist(head);
  ++ev_count;
  return 1;
}

// Does not update tail or ev_count. bubbleSort must follow, as it finds the tail again, and the
// caller does the counting.
void EvcsServiceQueueManager::insert(EvcsEvNode *from, EvcsEvNode *ev, int32_t order) {
  ev->setOrder(order);
  ev->setNext(nullptr);
  if (from == nullptr) {
    ev->setPrev(nullptr);
    head = ev;
    return;
  }
  EvcsEvNode *last = from;
  while (last->getNext() != nullptr)
    last = last->getNext();
  last->setNext(ev);
  ev->setPrev(last);
}

// Expects b directly after a. The node before a still points to a afterwards, and bubbleSort
// corrects that link or its own first pointer.
EvcsEvNode *EvcsServiceQueueManager::swap_linl_list(EvcsEvNode *a, EvcsEvNode *b) {
  EvcsEvNode *after = b->getNext();
  b->setPrev(a->getPrev());
  a->setNext(after);
  if (after != nullptr)
    after->setPrev(a);
  b->setNext(a);
  a->setPrev(b);
  return b;
}

// Moves links, not contents, so pointers to vehicles held elsewhere stay valid. Orders 3, 1, 2
// become 1, 3, 2 and then 1, 2, 3 in the first pass; the second pass swaps nothing and ends the
// sort.
void EvcsServiceQueueManager::bubbleSort(EvcsEvNode *from) {
  if (from == nullptr)
    return;
  EvcsEvNode *first = from;
  const EvcsEvNode *stop = nullptr;
  bool swapped = true;
  while (swapped) {
    swapped = false;
    EvcsEvNode *current = first;
    while (current->getNext() != stop) {
      EvcsEvNode *successor = current->getNext();
      // Equal orders are not swapped, so such vehicles keep their sequence and the loop comes to
      // an end.
      if (!sorts_before(successor, current)) {
        current = successor;
        continue;
      }
      EvcsEvNode *before = current->getPrev();
      swap_linl_list(current, successor);
      if (before != nullptr)
        before->setNext(successor);
      else
        first = successor;
      swapped = true;
    }
    // After a pass, current is the last node of the unsorted part and in its final place, so the
    // next pass stops before it.
    stop = current;
  }
  // The tail is looked up afresh, because insert left it unchanged and the swaps may have moved
  // another node to the end.
  EvcsEvNode *last = first;
  while (last->getNext() != nullptr)
    last = last->getNext();
  tail = last;
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "end addr :: %p, end_id:: %llx, end_old_index :: %d\n",
              static_cast<void *>(tail), static_cast<unsigned long long>(tail->getEvId()), tail->getOrder());
  head = first;
  head->setPrev(nullptr);
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "start addr :: %p, start_id:: %llx, start_old_index :: %d\n",
              static_cast<void *>(head), static_cast<unsigned long long>(head->getEvId()), head->getOrder());
}

// ev must be linked in this queue, because the row, the phase counts and ev_count are reduced in
// any case. Afterwards the node belongs to the caller.
void EvcsServiceQueueManager::Remove(EvcsEvNode *ev) {
  if (ev == nullptr)
    return;
  EvcsEvNode *before = ev->getPrev();
  EvcsEvNode *after = ev->getNext();
  if (before != nullptr)
    before->setNext(after);
  else if (head == ev)
    head = after;
  if (after != nullptr)
    after->setPrev(before);
  else if (tail == ev)
    tail = before;
  ev->setNext(nullptr);
  ev->setPrev(nullptr);
  slave_parameters_config_delete_file(ev, ev->getVip());
  UpdateNumOfEvPerPhase(ev->getPhaseNo(), 1);
  if (ev_count > 0)
    --ev_count;
}

// op 0 counts up and op 1 down. phase_no 0 to 2 means that one phase and 3 all three; other values
// are ignored. The counts stop at 0 and 255 instead of wrapping.
void EvcsServiceQueueManager::UpdateNumOfEvPerPhase(uint8_t phase_no, uint8_t op) {
  if (op > 1 || phase_no > 3)
    return;
  for (int p = 0; p < 3; ++p) {
    if (phase_no != 3 && phase_no != p)
      continue;
    if (op == 0 && ev_count_per_phase[p] < 255)
      ++ev_count_per_phase[p];
    else if (op == 1 && ev_count_per_phase[p] > 0)
      --ev_count_per_phase[p];
  }
}

void EvcsServiceQueueManager::slave_parameters_config_write_file(const EvcsEvNode *ev, uint8_t vip,
                                                                 int32_t vehicle_row) {
  file->writeRow(*ev, vip, vehicle_row, now(), evcs_working_parameters);
}

void EvcsServiceQueueManager::slave_parameters_config_delete_file(const EvcsEvNode *ev, uint8_t) {
  file->deleteRow(*ev);
}

void EvcsServiceQueueManager::printlist(const EvcsEvNode *from) const {
  unsigned position = 1;
  for (const EvcsEvNode *ev = from; ev != nullptr; ev = ev->getNext(), ++position) {
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Data:: %llx\n", static_cast<unsigned long long>(ev->getEvId()));
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "old_index:: %d\n", ev->getOrder());
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "start addr %d, reference%u\n", 1, position);
  }
  // The second walk follows the back links from the tail and counts down, so a bad link shows in
  // the log: three vehicles print 1, 2, 3 and then 3, 2, 1.
  for (const EvcsEvNode *ev = from != nullptr ? tail : nullptr; ev != nullptr; ev = ev->getPrev()) {
    --position;
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Data:: %llx\n", static_cast<unsigned long long>(ev->getEvId()));
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "old_index:: %d\n", ev->getOrder());
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "endreference%u\n", position);
  }
}
