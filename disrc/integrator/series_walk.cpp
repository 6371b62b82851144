// The table of collector-file readers, by platform, and the registration
// of the readers and reductions this build has.
#include "di_readers.h"
#include "di_reduce.h"

DiReaderOps di_readers[DI_READER_COUNT];

void DiRegisterReaders() {
    DiRegisterBuiltReaders();
    DiRegisterReductions();
}
