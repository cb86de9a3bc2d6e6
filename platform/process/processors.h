// How many processors this process may run on: the CPUs of its affinity
// mask (taskset, cgroups' cpusets, a container's limit), not the machine's
// count. Work split into threads is split for these, since threads beyond
// them only wait for one another and each holds its own buffers.
#pragma once

// At least 1.
unsigned ProcessUsableProcessors();
