// Keyed messages from the message catalogue, routed by severity and
// user-interface mode, and the report writers' output hooks.
#pragma once

#include <cstdarg>
#include <cstdio>

// LibMessageSeverity
enum : int {
    LIB_SEV_WARNING = 2,
    LIB_SEV_ERROR = 3,
    LIB_SEV_INFO = 4,
    LIB_SEV_PLAIN = 5,
};
using LibMessageSeverity = int;

// Looks `key` up in <root>/db/vantrel_messages.msg, formats the arguments with
// the catalogue's format and hands the text on to MessageWithSeverity.
// 1 when shown, 0 when the catalogue is missing or the key absent.
int LibMessage(const char *key, ...);
int LibVMessage(void *parent, const char *key, va_list args);
int LibMessageWithParent(void *parent, const char *key, ...);

// Terminal routing: carets removed, severities 4 and 5 to standard output,
// all others to standard error. A router installed with LibSetMessageRouter
// (the Motif programs' dialogs) takes over.
int MessageWithSeverity(char *text, const char *key, LibMessageSeverity severity);
int MessageWithSeverityWithParent(void *parent, char *text, const char *key, LibMessageSeverity severity);
int MessageFilterToken(char *text);

using LibMessageRouter = int (*)(void *parent, char *text, const char *key, LibMessageSeverity severity);
LibMessageRouter LibSetMessageRouter(LibMessageRouter router);

// Seconds on a monotonic clock; tests may put a clock of their own in place
// (LibSetMessageClock answers the one it replaces; null restores the steady
// clock). A router may wait for the user's answer to a dialog:
// LibMessageWaitSeconds is the time spent in routers so far on that clock,
// which a run that times its own work leaves out.
using LibMessageClock = double (*)();
double LibMessageClockSeconds();
LibMessageClock LibSetMessageClock(LibMessageClock clock);
double LibMessageWaitSeconds();

// Report output hooks: plain file output here; the Motif programs route them
// to their report viewer.
using LibWriteOutHook = int (*)(FILE *file, int value, const char *text);
using LibWriteLeftoutHook = void (*)(FILE *file);
int WriteOutBuffer(FILE *file, int value, const char *text);
void WriteLeftoutBuffer(FILE *file);
LibWriteOutHook LibSetWriteOutHook(LibWriteOutHook hook);
LibWriteLeftoutHook LibSetWriteLeftoutHook(LibWriteLeftoutHook hook);

// Path of a file of the install root's db folder named with the product
// prefix: LibDbFilePath(buf, size, "messages.msg") gives <root>/db/vantrel_messages.msg.
void LibDbFilePath(char *buffer, std::size_t size, const char *name);
