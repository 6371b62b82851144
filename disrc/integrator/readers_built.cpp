// The readers this build has: none yet. The entries stay empty and their
// files are refused with a message.
#include "di_readers.h"

void DiRegisterBuiltReaders() {}
