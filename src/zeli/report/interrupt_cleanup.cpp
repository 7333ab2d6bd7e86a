#include "zeli/report/interrupt_cleanup.h"

#ifndef _WIN32

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <mutex>

namespace zeli {

namespace {

constexpr int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr size_t kSignalCount = std::size(kCleanedSignals);

// ---- The names, in slots the handler can read at any moment ----
// A slot is claimed by one writer (kFree to kFilling), named, then shown to the handler (kNamed).
// The handler takes a named slot for the time of its unlink (kRemoving), so that the name is never
// rewritten under it; a writer letting go of its slot waits for that, which is a few system calls
// long and never on its own thread (a handler finishes before its thread goes on).
enum SlotState : int { kFree, kFilling, kNamed, kRemoving };
constexpr size_t kSlotCount = 64;
constexpr size_t kNameBytes = 4096;
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch lock-free atomics");

struct Slot {
  std::atomic<int> state{kFree};
  char name[kNameBytes];
};
Slot gSlots[kSlotCount];

// ---- The handlers found in place, handed each signal ----
// Kept twice: whole, for putting back (under gInstallMutex), and as atomics that the handler
// reads, so that a signal arriving while another thread installs never reads half a value.
std::mutex gInstallMutex;
int gHolders = 0;                            // names held now, under gInstallMutex
bool gInstalled[kSignalCount] = {};          // under gInstallMutex
struct sigaction gFound[kSignalCount];       // under gInstallMutex
std::atomic<uintptr_t> gFoundHandler[kSignalCount];
std::atomic<int> gFoundFlags[kSignalCount];

size_t IndexOf(int signal) {
  for (size_t k = 0; k < kSignalCount; ++k) {
    if (kCleanedSignals[k] == signal) return k;
  }
  return 0;
}

// Hands the signal on as the handler found in place would have taken it; the default action
// ends the process with this signal, as it would have without zeli.
void HandOn(int signal, siginfo_t* information, void* context) {
  const size_t k = IndexOf(signal);
  const uintptr_t handler = gFoundHandler[k].load(std::memory_order_acquire);
  const int flags = gFoundFlags[k].load(std::memory_order_relaxed);
  if ((flags & SA_SIGINFO) != 0) {
    reinterpret_cast<void (*)(int, siginfo_t*, void*)>(handler)(signal, information, context);
    return;
  }
  const auto plain = reinterpret_cast<void (*)(int)>(handler);
  if (plain == SIG_IGN) return;
  if (plain != SIG_DFL) {
    plain(signal);
    return;
  }
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(signal, &byDefault, nullptr);
  ::raise(signal);  // blocked until this handler returns, then it ends the process
}

void RemoveTemporariesAndHandOn(int signal, siginfo_t* information, void* context) {
  const int savedErrno = errno;
  for (Slot& slot : gSlots) {
    int named = kNamed;
    if (!slot.state.compare_exchange_strong(named, kRemoving, std::memory_order_acquire)) continue;
    ::unlink(slot.name);
    slot.state.store(kNamed, std::memory_order_release);
  }
  HandOn(signal, information, context);
  errno = savedErrno;
}

bool IsOurs(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) != 0 && action.sa_sigaction == RemoveTemporariesAndHandOn;
}

// The first holder puts the handler in place; what it finds there is what the signals go on to.
void Install() {
  struct sigaction ours {};
  ours.sa_sigaction = RemoveTemporariesAndHandOn;
  ours.sa_flags = SA_SIGINFO;
  sigemptyset(&ours.sa_mask);
  for (const int signal : kCleanedSignals) sigaddset(&ours.sa_mask, signal);
  for (size_t k = 0; k < kSignalCount; ++k) {
    struct sigaction found {};
    ::sigaction(kCleanedSignals[k], nullptr, &found);
    // Ours can't be found there (the last holder put back what it found), but were it, handing a
    // signal on to it would never end.
    gInstalled[k] = found.sa_handler != SIG_IGN && !IsOurs(found);
    if (!gInstalled[k]) continue;
    gFound[k] = found;
    gFoundFlags[k].store(found.sa_flags, std::memory_order_relaxed);
    gFoundHandler[k].store((found.sa_flags & SA_SIGINFO) != 0 ? reinterpret_cast<uintptr_t>(found.sa_sigaction)
                                                                 : reinterpret_cast<uintptr_t>(found.sa_handler),
                           std::memory_order_release);
    ::sigaction(kCleanedSignals[k], &ours, nullptr);
  }
}

// The last holder puts back what the first found, unless another handler has taken the signal
// meanwhile (the host's to keep).
void Uninstall() {
  for (size_t k = 0; k < kSignalCount; ++k) {
    if (!gInstalled[k]) continue;
    struct sigaction current {};
    ::sigaction(kCleanedSignals[k], nullptr, &current);
    if (IsOurs(current)) ::sigaction(kCleanedSignals[k], &gFound[k], nullptr);
    gInstalled[k] = false;
  }
}

int ClaimSlot(const std::string& name) {
  if (name.size() >= kNameBytes) return -1;
  for (size_t k = 0; k < kSlotCount; ++k) {
    int free = kFree;
    if (!gSlots[k].state.compare_exchange_strong(free, kFilling, std::memory_order_acquire)) continue;
    std::memcpy(gSlots[k].name, name.c_str(), name.size() + 1);
    gSlots[k].state.store(kNamed, std::memory_order_release);
    return static_cast<int>(k);
  }
  return -1;
}

void FreeSlot(int slot) {
  std::atomic<int>& state = gSlots[slot].state;
  for (;;) {
    int named = kNamed;
    if (state.compare_exchange_weak(named, kFree, std::memory_order_acq_rel)) return;
  }
}

}  // namespace

RemovedOnInterrupt::RemovedOnInterrupt(const std::string& name) {
  {
    const std::lock_guard<std::mutex> lock(gInstallMutex);
    if (gHolders++ == 0) Install();
  }
  slot_ = ClaimSlot(name);
}

RemovedOnInterrupt::~RemovedOnInterrupt() {
  if (slot_ >= 0) FreeSlot(slot_);
  const std::lock_guard<std::mutex> lock(gInstallMutex);
  if (--gHolders == 0) Uninstall();
}

}  // namespace zeli

#endif
