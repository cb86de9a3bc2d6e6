// The process start-up guards on Linux; see the header.
#include "process_start.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace {

sigset_t EndSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}

struct EndRequest {
  void (*onRequest)(void*);
  void* context;
};

EndRequest g_request;

// The second request finds the process still running: the handler could
// not end it, so the signal's default does.
void* WaitForEndRequests(void*) {
  const sigset_t set = EndSignals();
  int number = 0;
  if (sigwait(&set, &number) != 0) return nullptr;
  g_request.onRequest(g_request.context);
  if (sigwait(&set, &number) != 0) return nullptr;
  signal(number, SIG_DFL);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(number);
  _exit(128 + number);
}

}  // namespace

void ProcessOpenStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    // open takes the lowest free number, which is this one.
    const int opened = open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

void ProcessIgnoreBrokenPipe() { signal(SIGPIPE, SIG_IGN); }

void ProcessHoldEndRequests() {
  const sigset_t set = EndSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

bool ProcessOnEndRequest(void (*onRequest)(void* context), void* context) {
  g_request = {onRequest, context};
  pthread_t thread;
  if (pthread_create(&thread, nullptr, WaitForEndRequests, nullptr) != 0) return false;
  pthread_detach(thread);
  return true;
}
