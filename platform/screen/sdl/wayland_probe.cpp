// Messages are 32-bit words in the host's order: the object, then the size
// in bytes (upper half) and the opcode (lower half), then the arguments;
// a string is its length with the closing NUL, then its bytes padded to a
// word. Object 1 is the display; the probe makes the registry (2) and a
// callback for its round trip.
#include "screen/sdl/wayland_probe.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vorlix {

namespace {

constexpr uint32_t kDisplay = 1, kRegistry = 2;

class Wire {
 public:
  explicit Wire(int fd) : fd_(fd) {}
  void message(uint32_t object, uint16_t opcode, const std::vector<uint32_t>& args) {
    out_.push_back(object);
    out_.push_back(uint32_t((8 + 4 * args.size()) << 16) | opcode);
    out_.insert(out_.end(), args.begin(), args.end());
  }
  bool send() {
    const char* p = reinterpret_cast<const char*>(out_.data());
    size_t left = out_.size() * 4;
    while (left > 0) {
      ssize_t n = ::send(fd_, p, left, MSG_NOSIGNAL);
      if (n <= 0) return false;
      p += n, left -= size_t(n);
    }
    out_.clear();
    return true;
  }
  // Reads until at least one whole message is buffered; false at the end
  // of the connection or of the time.
  bool fill(std::chrono::steady_clock::time_point deadline) {
    for (;;) {
      if (whole()) return true;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, int(left.count())) != 1) return false;
      char buffer[4096];
      ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      in_.insert(in_.end(), buffer, buffer + n);
    }
  }
  // The next message: object, opcode and argument words.
  void take(uint32_t& object, uint16_t& opcode, std::vector<uint32_t>& args) {
    uint32_t head[2];
    std::memcpy(head, in_.data(), 8);
    size_t size = head[1] >> 16;
    object = head[0], opcode = uint16_t(head[1] & 0xFFFF);
    args.assign((size - 8) / 4, 0);
    if (!args.empty()) std::memcpy(args.data(), in_.data() + 8, size - 8);
    in_.erase(in_.begin(), in_.begin() + ptrdiff_t(size));
  }

 private:
  bool whole() const {
    if (in_.size() < 8) return false;
    uint32_t head[2];
    std::memcpy(head, in_.data(), 8);
    size_t size = head[1] >> 16;
    return size >= 8 && in_.size() >= size;
  }
  int fd_;
  std::vector<uint32_t> out_;
  std::vector<char> in_;
};

std::string StringAt(const std::vector<uint32_t>& args, size_t word) {
  if (word >= args.size()) return {};
  size_t length = args[word];
  size_t room = (args.size() - word - 1) * 4;
  if (length == 0 || length > room) return {};
  return std::string(reinterpret_cast<const char*>(&args[word + 1]), length - 1);
}

std::string SocketPath() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  std::string display = name && *name ? name : "wayland-0";
  if (display[0] == '/') return display;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return {};
  return std::string(runtime) + "/" + display;
}

}  // namespace

WaylandDesktop ProbeWaylandDesktop(int timeoutMs) {
  WaylandDesktop result;
  const std::string path = SocketPath();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) {
    result.why = path.empty() ? "XDG_RUNTIME_DIR is not set" : "the socket's path is too long";
    return result;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (fd >= 0) close(fd);
    result.why = "nothing listens on " + path;
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  Wire wire(fd);
  uint32_t nextId = kRegistry + 1;
  // One round trip: everything the compositor says before the callback.
  auto roundTrip = [&]() -> bool {
    const uint32_t callback = nextId++;
    wire.message(kDisplay, 0, {callback});
    if (!wire.send()) return false;
    for (;;) {
      if (!wire.fill(deadline)) return false;
      uint32_t object;
      uint16_t opcode;
      std::vector<uint32_t> args;
      wire.take(object, opcode, args);
      if (object == callback && opcode == 0) return true;
      if (object == kDisplay && opcode == 0) return false;  // a protocol error
      if (object == kRegistry && opcode == 0 && args.size() >= 3 && StringAt(args, 1) == "wl_seat")
        result.hasSeat = true;
    }
  };
  wire.message(kDisplay, 1, {kRegistry});
  bool answered = roundTrip();
  close(fd);
  result.reached = answered;
  if (!answered) result.why = "the compositor did not answer";
  return result;
}

}  // namespace vorlix
