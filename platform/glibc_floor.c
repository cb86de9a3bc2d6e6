/* The player is linked against the C library of Debian 11 (glibc 2.31,
 * scripts/glibc-sysroot), so that it starts there and on every later one. The
 * static C++ runtime and unwinder were built against a newer glibc and refer
 * to three things that 2.31 does not have; they are defined here, and those
 * references bind to these copies instead of the C library's, whatever glibc
 * the player later runs on. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <link.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/random.h>

/* For std::random_device (glibc 2.36), which the player never makes. It reads
 * the kernel's random source, as glibc's own does. */
uint32_t arc4random(void) {
  uint32_t value = 0;
  for (int attempt = 0; attempt < 8; ++attempt)
    if (getrandom(&value, sizeof value, 0) == (ssize_t)sizeof value) break;
  return value;
}

/* The C++ runtime skips atomic reference counts while this says the process
 * has one thread (glibc 2.32). Never saying so is always correct. */
char __libc_single_threaded = 0;

/* The unwinder asks this (glibc 2.35) for the object holding a code address
 * and that object's unwind table, and finds no handler when it fails; the
 * same answer comes from walking the loaded objects' program headers. */
struct found_object {
  uintptr_t pc;
  struct dl_find_object *result;
  int found;
};

static int find_in_object(struct dl_phdr_info *info, size_t size, void *data) {
  (void)size;
  struct found_object *want = data;
  uintptr_t start = UINTPTR_MAX, end = 0;
  const void *eh_frame = NULL;
  int holds_pc = 0;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr) *segment = &info->dlpi_phdr[i];
    const uintptr_t from = info->dlpi_addr + segment->p_vaddr;
    if (segment->p_type == PT_GNU_EH_FRAME) eh_frame = (const void *)from;
    if (segment->p_type != PT_LOAD) continue;
    if (from < start) start = from;
    if (from + segment->p_memsz > end) end = from + segment->p_memsz;
    if (want->pc >= from && want->pc < from + segment->p_memsz) holds_pc = 1;
  }
  if (!holds_pc) return 0;
  struct dl_find_object *result = want->result;
  result->dlfo_flags = 0;
  result->dlfo_map_start = (void *)start;
  result->dlfo_map_end = (void *)end;
  result->dlfo_link_map = NULL;
  result->dlfo_eh_frame = (void *)eh_frame;
  Dl_info where;
  struct link_map *map = NULL;
  if (dladdr1((void *)want->pc, &where, (void **)&map, RTLD_DL_LINKMAP)) result->dlfo_link_map = map;
  want->found = 1;
  return 1;
}

int _dl_find_object(void *address, struct dl_find_object *result) {
  struct found_object want = {(uintptr_t)address, result, 0};
  dl_iterate_phdr(find_in_object, &want);
  return want.found ? 0 : -1;
}
