#!/bin/sh
# Writes a base model file for the saturation benchmark: NODES nodes on one
# Ethernet, each with its own SCSI bus and DISKS disks, and CLASSES classes
# on every node, half of model type Closed with a population, half Open,
# every class with GROWTH 1 (growth-rate mode: steps of one percent, no
# reduced-load pass). The load is light enough that no device passes its
# threshold before step 100.
#
#   bench/planner/make_growth_base.sh FILE [NODES [CLASSES [DISKS]]]
set -eu
out=$1
nodes=${2:-10}
classes=${3:-20}
disks=${4:-10}
awk -v nodes="$nodes" -v classes="$classes" -v disks="$disks" 'BEGIN {
    print "!"; print "! Model File Version 1.2"; print "!"; print "MODEL:VERSION=V1.2"
    print "!   Net Records"
    printf "NET:NAME=lan:TYPE=ETHERNET:SPEED=100.000000:LENGTH=0.000000:NODES=%d:LOAD=0.000000:THRESHOLD=0.000000\n", nodes
    for (n = 1; n <= nodes; n++)
        printf "NET:NAME=node%02d_SCSI-0:TYPE=SCSI:SPEED=320.000000:LENGTH=0.000000:NODES=1:LOAD=0.000000:THRESHOLD=0.000000\n", n
    print "!   BRouter Records"
    print "!   Cpu Records"
    for (n = 1; n <= nodes; n++) {
        printf "CPU:NAME=node%02d:GROUP=0:TYPE=UNKNOWN:OS=SUNOS:VERSION=5.10:\\\n", n
        print "NCPU=4:TOTAL_MEMORY=33554432.000000:PAGED_MEMORY=0.000000:ELAPSED_TIME=3600000.000000:\\"
        print "FREE_PAGES=4000000.000000:MOD_PAGES=0.000000:SYS_WS=1000000.000000:\\"
        print "GWSO=1.000000:MEM_E=3600000.000000:\\"
        print "BUFFER_CACHE_SIZE=0.000000:WRITE_AGGREGATION=0.000000:\\"
        print "BYTESPERPAGE=4096.000000:\\"
        print "INTERRUPT_CPU=0.000000:MPSYNCH=0.000000:OVERHEAD=0.000000"
    }
    print "!   Adapter Records"
    for (n = 1; n <= nodes; n++) {
        printf "ADAPTER:NAME=node%02d$ni0:TYPE=UNKNOWN:CPU=node%02d:BUS=lan:CLASS=ETHERNET\n", n, n
        printf "ADAPTER:NAME=node%02d$scsi0:TYPE=53C94:CPU=node%02d:BUS=node%02d_SCSI-0:CLASS=SCSI\n", n, n, n
    }
    print "!   LAN/BRouter Connectivity Records"
    print "!   Server Records"
    for (n = 1; n <= nodes; n++) {
        printf "SERVER:NAME=node%02d:TYPE=VAX:CPU=node%02d:NO_CHANNEL=0\n", n, n
        printf "SERVER:NAME=node%02d$scsi0:TYPE=LDC:CPU=node%02d:BUS=node%02d_SCSI-0:NO_CHANNEL=0\n", n, n, n
    }
    print "!   Disk Records"
    for (n = 1; n <= nodes; n++)
        for (d = 0; d < disks; d++)
            printf "DISK:NAME=node%02d_sd%d:TYPE=UNKNOWN:SEEK=8.400000:HDA_CACHE=0.500000:SERVER=node%02d_SCSI-0:CHANNEL=0\n", n, d, n
    print "!   DiskSet Records"
    print "!   Class Records"
    for (c = 1; c <= classes; c++)
        printf "CLASS:NAME=CLASS%02d:TYPE=%s:ATTRIBUTE=%s:LOAD_LIMIT=0.000000:GROWTH=1.000000:\\\nGROWTH_TYPE=Linear:MIGRATE_TYPE=NONE:USERDEF_CPU=0.000000:USERDEF_IO=0.000000\n", \
            c, (c % 2 ? "Batch" : "Transaction"), (c % 2 ? "Closed" : "Open")
    print "!   Subclass Records"
    print "!   Served Disk Records"
    print "!   Software Server Records"
    print "!   Workload Data"
    # Per transaction: 70 ms of processor (for 20 classes a node; scaled so
    # that a node of any number of classes asks the same of its processors)
    # and 5 I/Os spread over the disks of the node; an Open class arrives once
    # a second, a Closed class has 4 users who think 10 s. A node so starts
    # near a quarter of its 4 processors and its disks under 10 % busy (under
    # 20 % with 40 classes).
    for (n = 1; n <= nodes; n++)
        for (c = 1; c <= classes; c++) {
            closed = c % 2
            printf "WORKLOAD:CPU=node%02d:CLASS=CLASS%02d:\\\n", n, c
            printf "USERS=%f:MPL=%f:THINK=%f:ARRIVAL_RATE=%f:GROWTH=1.000000:\\\n", \
                closed ? 4 : 0, closed ? 4 : 0, closed ? 10000 : 0, closed ? 0.4 : 1
            printf "CPU_TIME=%f:TOTIO=5.000000:PAGEFAULT=0.000000:TOTPFIO=0.000000:\\\n", 70.0 * 20 / classes
            print "LOCKS=0.000000:PRIORITY=0.000000:BASE_PRIORITY=0.000000:\\"
            print "SYSTEM_LOAD=0.000000:STATIC_LOAD=0.000000:\\"
            print "WORKING_SET=100.000000:PRIVATE=90.000000:GLOBAL=10.000000:MEMA=0.000000:MEMB=0.000000:MEMC=0.000000:MEMD=0.000000:MEMV=0.000000e+00:GBLOVLP=1.000000"
        }
    print "! NODE CLASS DISK Data"
    for (n = 1; n <= nodes; n++)
        for (c = 1; c <= classes; c++)
            for (d = 0; d < disks; d++)
                printf "WORKLOAD:CPU=node%02d:CLASS=CLASS%02d:DISK=node%02d_sd%d:\\\nIOVZT=%f:IOSIZE=8.000000:READ=0.600000:PFIOVZT=0.000000:PFIOSIZE=8.000000\n", \
                    n, c, n, d, 5.0 / disks
    print "! NODE CLASS NETWORK TRAFFIC Data"
    print "! NODE CLASS SSERVER Data"
    print "!   Subclass Workload Data"
    print "! NODE SUBCLASS DISK Data"
    print "! NODE SUBCLASS SSERVER Data"
    print "BENCHMARK:SPECint2000"
}' >"$out"
