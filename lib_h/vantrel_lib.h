// The Common library: everything a program of the suite links first.
#pragma once

#include "lib_avltree.h"
#include "lib_binread.h"
#include "lib_codes.h"
#include "lib_dates.h"
#include "lib_files.h"
#include "lib_intlist.h"
#include "lib_labels.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "lib_records.h"
#include "lib_regex.h"
#include "lib_root.h"
#include "lib_strings.h"
#include "lib_text.h"
#include "lib_textfile.h"
#include "lib_wholefile.h"
