// The host bus adapter calls the collector makes, answered from Linux
// /sys/class/fc_host below the Solaris layer's root (SolSetRoot). Every
// fc_host is one adapter with one port, named after the host ("host3");
// a machine without Fibre Channel has no adapter. Counters Linux does not
// keep read -1, as the calls answer for a statistic a port does not keep.
#pragma once

#include <cstdint>

using HBA_STATUS = uint32_t;
using HBA_HANDLE = uint32_t;
using HBA_UINT32 = uint32_t;
using HBA_INT64 = int64_t;

inline constexpr HBA_STATUS HBA_STATUS_OK = 0;
inline constexpr HBA_STATUS HBA_STATUS_ERROR = 1;
inline constexpr HBA_STATUS HBA_STATUS_ERROR_NOT_SUPPORTED = 2;
inline constexpr HBA_STATUS HBA_STATUS_ERROR_INVALID_HANDLE = 3;
inline constexpr HBA_STATUS HBA_STATUS_ERROR_ARG = 4;
inline constexpr HBA_STATUS HBA_STATUS_ERROR_ILLEGAL_INDEX = 6;

struct HBA_WWN {
    uint8_t wwn[8];
};

struct HBA_ADAPTERATTRIBUTES {
    char Manufacturer[64];
    char SerialNumber[64];
    char Model[256];
    char ModelDescription[256];
    HBA_WWN NodeWWN;
    char DriverVersion[256];
    char FirmwareVersion[256];
    HBA_UINT32 NumberOfPorts;
    char DriverName[256];
};

struct HBA_PORTATTRIBUTES {
    HBA_WWN NodeWWN;
    HBA_WWN PortWWN;
    HBA_UINT32 PortFcId;
    HBA_UINT32 PortState;   // 2 online, 3 offline, 1 unknown
    HBA_UINT32 PortSpeed;   // Gbit/s, 0 when unknown
    char OSDeviceName[256];
    HBA_UINT32 NumberofDiscoveredPorts;
};

struct HBA_PORTSTATISTICS {
    HBA_INT64 SecondsSinceLastReset;
    HBA_INT64 TxFrames;
    HBA_INT64 TxWords;
    HBA_INT64 RxFrames;
    HBA_INT64 RxWords;
    HBA_INT64 LIPCount;
    HBA_INT64 NOSCount;
    HBA_INT64 ErrorFrames;
    HBA_INT64 DumpedFrames;
    HBA_INT64 LinkFailureCount;
    HBA_INT64 LossOfSyncCount;
    HBA_INT64 LossOfSignalCount;
    HBA_INT64 PrimitiveSeqProtocolErrCount;
    HBA_INT64 InvalidTxWordCount;
    HBA_INT64 InvalidCRCCount;
};

// What a caller tests for to know whether adapters are configured at all
// (on Solaris the library's configuration file): the fc_host folder below
// the root. The text lives until the next call.
const char *HBA_ConfigurationPath();

// Takes the list of adapters; always HBA_STATUS_OK (an empty list where
// the machine has none).
HBA_STATUS HBA_LoadLibrary();
HBA_STATUS HBA_FreeLibrary();   // HBA_STATUS_ERROR when not loaded
HBA_UINT32 HBA_GetVersion();
HBA_UINT32 HBA_GetNumberOfAdapters();   // 0 when not loaded
// The adapter's name into a room of 256 bytes.
HBA_STATUS HBA_GetAdapterName(HBA_UINT32 index, char *name);
HBA_HANDLE HBA_OpenAdapter(const char *name);   // 0 when there is none
void HBA_CloseAdapter(HBA_HANDLE handle);
HBA_STATUS HBA_GetAdapterAttributes(HBA_HANDLE handle, HBA_ADAPTERATTRIBUTES *attributes);
HBA_STATUS HBA_GetAdapterPortAttributes(HBA_HANDLE handle, HBA_UINT32 port, HBA_PORTATTRIBUTES *attributes);
HBA_STATUS HBA_GetPortStatistics(HBA_HANDLE handle, HBA_UINT32 port, HBA_PORTSTATISTICS *statistics);
