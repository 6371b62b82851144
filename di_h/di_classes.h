// Workload classes: read from the workload memory file the planner writes
// (or the five built-in Unix classes), and the matching that puts one process
// into one class. The graph-series builders and the summary builder use the
// index the matching answers as the class's place in their series.
#pragma once

#include <cstdint>
#include <cstdio>

struct UserClassDef {
    UserClassDef *next;
    UserClassDef *previous;
    char name[1024];
    std::int32_t number;   // position in the list read, from 0
    // Comma-separated pattern lists; an empty list is "", never null.
    char *user;
    char *account;
    char *image;
    char *uic;
    char *procname;
    char *protocol;
    char *uid;
    char *gid;
    char *command;
    std::int32_t type;     // process type code (EncodeType); 0 when not given, 7 any type
    double limit;
    double growth;
    std::int32_t catch_all;
    char *node;
    char *volume;
    // The callers' per-class figures; zero when the class is made.
    void *series;
    double totals[8];
};

extern UserClassDef *class_list;
extern UserClassDef *other_class;

// Process type codes.
enum : int {
    DI_PTYPE_INTERACTIVE = 1,
    DI_PTYPE_SUBPROCESS = 2,
    DI_PTYPE_DETACHED = 3,
    DI_PTYPE_BATCH = 4,
    DI_PTYPE_NETWORK = 5,
    DI_PTYPE_ANY = 7,
    DI_PTYPE_ISTACK = 10,
    DI_PTYPE_MSCP = 11,
};

// 1 when at least one class was read (class_list then holds them, and
// other_class the last catch-all class read), else 0 and nothing changes.
int DiRestoreMemoryFile(const char *path);
UserClassDef *CreateNewClass(const char *name);
// The built-in classes daemons, cde, dc, root and others; class_list is set
// to the first, the last is answered. other_class is not set.
UserClassDef *DiConstructDefaultClassesUNIX();

// The position (from 0) of the first class whose user-id list matches the
// user name and whose command list matches the command; without a match the
// default class's number, or the last position (-1 for no classes).
int DiAssignToClassUNIX(const UserClassDef *classes, const UserClassDef *default_class, const char *user,
                        const char *command);
int DiAssignToClassVMS(const UserClassDef *classes, const UserClassDef *default_class, int process_type,
                       int uic_group, int uic_member, const char *user, const char *process_name,
                       const char *account, const char *image, const char *node, const char *const *volumes,
                       int volume_count);

// Pattern-list matching: 1 when a pattern of the comma-separated list
// matches the text (an empty list matches every text). With `cut_extensions`
// an exact pattern whose fourth character from the end is '.' is cut there;
// with `fold_case` list and text are compared upper-cased (`text` is
// upper-cased in place when it is writable, so pass a copy).
int assignString(char *text, const char *list, int cut_extensions, int fold_case);
int assignImageVMS(const char *image, const char *list, int fold_case);
int assignUICString(const char *uic, const char *list);
int parseUIC(const char *text, char *group, std::size_t group_size, char *member, std::size_t member_size);
// The next non-empty line (at most 1023 characters, control characters as
// blanks) into `buffer` (1024 bytes): 1, or 0 at the end of the file.
int readLine(FILE *file, char *buffer);
int EncodeType(const char *text);
