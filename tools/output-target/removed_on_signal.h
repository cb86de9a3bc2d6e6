// A file a tool is still writing must not outlive the tool when a signal
// ends it (Ctrl-C, a closed terminal, kill, a file-size or CPU limit). Each
// such name is listed here for as long as it is unfinished; a signal whose
// default action ends the process removes every listed file and then ends
// the process by that same signal, so the caller still sees it. A signal the
// caller ignores (nohup, a shell's trap '') stays ignored. The handlers are
// installed whenever the list fills from empty.
#pragma once

#include <atomic>
#include <string>

class RemovedOnSignal {
 public:
  RemovedOnSignal() = default;
  explicit RemovedOnSignal(const std::string& path);
  // Takes the name off the list; the file itself stays.
  ~RemovedOnSignal();
  RemovedOnSignal(RemovedOnSignal&& other) noexcept;
  RemovedOnSignal& operator=(RemovedOnSignal&& other) noexcept;
  RemovedOnSignal(const RemovedOnSignal&) = delete;
  RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

  // The listed name itself (null when none could be listed), for mkstemp to
  // fill in place: a file is then never there before its name is listed.
  char* name() const { return slot_ ? slot_->load() : nullptr; }

 private:
  std::atomic<char*>* slot_ = nullptr;
};
