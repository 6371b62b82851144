// The collector's privileges, kernel-memory reader, system facts and
// allocation functions. The real-time agent links the kernel readers and the
// facts too; its privilege hooks are its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sol_platform.h"

// Limits the process to the collector's privilege set (basic plus
// file_dac_read, file_dac_search, proc_owner, proc_setid, sys_devices and
// proc_zone) and drops a set-user-id identity. Ends the program with status
// 1 on failure.
void priv_init();
// Raise, respectively lower, the collector's privileges in the effective
// set; the answer of the last request (0 done, -1 refused).
int priv_on();
int priv_off();

// Kernel symbols and kernel memory.
extern struct nlist nl[5];   // tcp_mib, ip_mib, udp_mib, icmp_mib and the end entry
int kernlist(struct nlist *table);
int OpenKernel();
void CloseKernel();
int Position(unsigned long address);
// A failed seek or read answers 0.
int32_t GetKAddr(unsigned long address);
int32_t GetKInt(unsigned long address);
int32_t GetKLong(unsigned long address);
unsigned GetKShort(unsigned long address);
unsigned GetKByte(unsigned long address);
void GetKData(unsigned long address, void *buffer, std::size_t length);
// The real-time agent's 64-bit build reads addresses and longs as 8 bytes.
int64_t GetKAddr64(unsigned long address);
int64_t GetKLong64(unsigned long address);
// Null when the 1,024 bytes cannot be read or hold no NUL.
char *GetKString(unsigned long address);

// System facts for the configuration record.
int64_t GetPhyMem();      // physical memory in KB
int GetNoCPUs();          // configured processors
char *GetPlatform();      // platform name (static buffer)

// Zero-filled allocations that retry five times. The failure text goes to
// the log hook (the collector stamps it into its daily log; standard error
// by default).
void ZkduSetLogHook(void (*log)(const char *text));
int zkdu_alloc64(std::size_t size, void **block);
void *zkdu_alloc(std::size_t size);
void *zkdu_alloc32(std::size_t size);
