// What a running process uses, read from /proc: for tests that bound a
// daemon's appetite and for the benchmarks that measure it.
#pragma once

namespace vtest {

// CPU seconds (user and system) the process has used; 0 when it is gone.
double ProcessCpuSeconds(int pid);
// Its resident size in kB (VmRSS); -1 when it is gone.
long ProcessResidentKb(int pid);
// Its open descriptors.
int ProcessDescriptors(int pid);

}  // namespace vtest
