// The list is read by a handler that may run on any thread at any moment,
// so it is a table of atomic pointers in blocks that are never freed: a name
// is put in by a compare-and-swap into an empty slot, and taken out by
// swapping the slot back to null. A name is freed only when no handler has
// begun; a handler announces itself before it reads a slot, so it never
// reads a name that is being freed (once it has begun the process is ending,
// and a name taken out meanwhile is simply left).
#include "removed_on_signal.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int SLOTS = 64;

struct Block {
  std::atomic<char*> names[SLOTS];
  std::atomic<Block*> next;
};

Block g_first{};
std::atomic<bool> g_ending{false};
std::atomic<int> g_listed{0};

void RemoveListed(int signal) {
  g_ending.store(true);
  for (Block* block = &g_first; block != nullptr; block = block->next.load()) {
    for (std::atomic<char*>& slot : block->names) {
      const char* name = slot.load();
      if (name != nullptr) unlink(name);
    }
  }
  ::signal(signal, SIG_DFL);
  raise(signal);
}

// Every signal whose default action ends the process; looked at again each
// time the list fills from empty, since the caller may have changed them.
void CatchEndingSignals() {
  for (int number : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2, SIGXFSZ, SIGXCPU,
                     SIGVTALRM, SIGPROF}) {
    struct sigaction current;
    if (sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RemoveListed;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
  }
}

std::atomic<char*>* Enlist(char* name) {
  for (Block* block = &g_first;;) {
    for (std::atomic<char*>& slot : block->names) {
      char* empty = nullptr;
      if (slot.compare_exchange_strong(empty, name)) return &slot;
    }
    Block* next = block->next.load();
    if (next == nullptr) {
      Block* added = new Block{};
      if (block->next.compare_exchange_strong(next, added)) next = added;
      else delete added;  // another thread added one first; `next` is that one
    }
    block = next;
  }
}

void Delist(std::atomic<char*>* slot) {
  if (slot == nullptr) return;
  char* name = slot->exchange(nullptr);
  if (!g_ending.load()) free(name);
  g_listed.fetch_sub(1);
}

}  // namespace

RemovedOnSignal::RemovedOnSignal(const std::string& path) {
  char* name = strdup(path.c_str());
  if (name == nullptr) return;
  if (g_listed.fetch_add(1) == 0) CatchEndingSignals();
  slot_ = Enlist(name);
}

RemovedOnSignal::~RemovedOnSignal() { Delist(slot_); }

RemovedOnSignal::RemovedOnSignal(RemovedOnSignal&& other) noexcept : slot_(other.slot_) { other.slot_ = nullptr; }

RemovedOnSignal& RemovedOnSignal::operator=(RemovedOnSignal&& other) noexcept {
  if (this != &other) {
    Delist(slot_);
    slot_ = other.slot_;
    other.slot_ = nullptr;
  }
  return *this;
}
