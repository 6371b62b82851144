// Tru64 records.
#include "export_fields.h"

// Not built yet: every record of a Tru64 file is read and passed over.
ExportPlatformTable export_tru64_table() { return {}; }
