// Install root, user-interface mode, main window and the version texts.
#pragma once

#include <cstddef>

// Room of the callers' root buffers; a root is at most 510 characters so
// that a slash and the terminator still fit.
inline constexpr std::size_t LIB_ROOT_SIZE = 512;
inline constexpr std::size_t LIB_ROOT_MAX = LIB_ROOT_SIZE - 2;

// LibUiMode
enum : int { LIB_UI_TERMINAL = 0, LIB_UI_MOTIF = 2, LIB_UI_STARTUP = -2 };
using LibUiMode = int;

extern char GLOBAL_install_path[LIB_ROOT_SIZE];
extern char *cp_library;

// The install root from VANTREL_LIBRARY (one trailing '/' removed): 1; the
// default "/opt/vantrel" when the variable is unset or shorter than two
// characters: 2; a value longer than LIB_ROOT_MAX is refused with a message
// on standard error: 0 and an empty buffer.
int get_vantrel_root(char *buffer);
int get_grubel_root(char *buffer);

// The install root ending in '/', cached on first use. A root that is too
// long ends the program with status 1.
int LibGetLibrary64Unix(char *buffer, const char *product);
int LibGetLibrary64(char *buffer);
int LibGetLibrary64VMS(char *buffer, const char *default_root);
char *LibGetLibrary();   // new 512-byte copy, or null

// Forgets the cached root (tests).
void LibResetRootCache();

LibUiMode LibSetUI(LibUiMode mode);
LibUiMode LibGetUI();
// The window message dialogs go on when a message names none.
void LibSetWindow(void *window);
void *LibGetWindow();
// Called with each window LibSetWindow is given (not null): the window
// layer watches it, so that a window destroyed later is not kept.
using LibWindowWatch = void (*)(void *window);
void LibSetWindowWatch(LibWindowWatch watch);

// The build's terminal kind: 0 in programs without the Motif support
// library, 2 in those with it (they call LibSetTerminalKind at start).
int LibTERMINAL();
void LibSetTerminalKind(int kind);

int LibHaveBookReader();
int read_etc_conf(char *root, char *data_dir, char *log_dir);
int read_etc_conf_file(const char *path, char *root, char *data_dir, char *log_dir);

// Version and product texts, set by CpInitVersion (static defaults before it).
extern short sw_type_version, sw_major_version, sw_minor_version, sw_subminor_version,
    sw_update_version, sw_build_number;
extern const char *sw_short_name, *sw_build_date, *sw_verb, *sw_version, *sw_long_name,
    *sw_full_name, *sw_prefix, *sw_prefix_caps, *di_long_name, *di_prefix, *di_prefix_caps,
    *di_full_name, *di_verb, *dc_long_name, *dc_prefix;

void CpInitVersion();
char *initString(const char *text);
