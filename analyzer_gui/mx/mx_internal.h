// State shared by the files of the Motif support library.
#pragma once

#include <Xm/Xm.h>

// The session console's widgets: none until the console is built.
extern Widget mx_console_shell;
extern Widget mx_console_main;
extern Widget mx_console_text;
