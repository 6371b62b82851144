// Output files written whole or not at all: every writer of a
// report, MERG, summary, dump, settings or export file goes through this.
//
// Open makes a temporary file beside the target with mkstemp (a new name of
// its own, created exclusively: two runs writing the same target never share
// it, and nothing planted at a temporary name redirects the output). The
// caller writes through file() or Write; Commit flushes, checks that every
// write succeeded, closes and renames the temporary file over the target.
// An object that goes away uncommitted, or whose Commit fails, removes its
// temporary file, so a failed run leaves neither a partial target nor a
// temporary file. The target is replaced in one step: a reader sees the old
// file or the new one, never a mixture.
//
// A program that ends while a file is still open (LibFatalExit, or exit()
// from anywhere) removes its temporary file too: every open file is listed
// in a process-wide registry that LibWholeFileRemoveTemporaries empties,
// which LibFatalExit calls and which runs at exit. So does a program ended
// by a signal that a user, a terminal or a closed pipe sends (SIGHUP,
// SIGINT, SIGQUIT, SIGTERM, SIGPIPE) where nothing else handles it: once a
// file was opened, the signal removes the temporary files and then takes
// its default action, so the program still ends by it. A signal ignored or
// handled by the program is left as it is.
//
// The file's mode is 0666 less the umask, or the mode given (0644 or 0600
// for settings and secrets). While a file is open, SIGXFSZ is
// ignored if nothing else handles it, so a file-size limit makes the write
// fail (and the file be removed) rather than kill the program.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

class LibWholeFile {
  public:
    static constexpr int kUmaskMode = -1;

    LibWholeFile() = default;
    ~LibWholeFile();
    LibWholeFile(const LibWholeFile &) = delete;
    LibWholeFile &operator=(const LibWholeFile &) = delete;

    // Creates the temporary file for `target`. False (with error() set, and
    // nothing left behind) when it cannot be made: the directory is missing
    // or not writable, the name too long. An open file is discarded first.
    bool Open(const std::string &target, int mode = kUmaskMode);

    // The stream to write to; null unless open.
    FILE *file() const { return file_; }
    bool is_open() const { return file_ != nullptr; }

    // Writes the bytes; false when the file is not open or the write failed
    // (Commit then fails too).
    bool Write(std::string_view bytes);

    // Flushes and closes the file and renames it over the target (or over
    // `other_target`, which must lie in the same directory). True when every
    // write, the close and the rename succeeded; otherwise false with
    // error() set and the temporary file removed.
    bool Commit();
    bool Commit(const std::string &other_target);

    // Commit, keeping the file it replaces as `backup` (an older backup is
    // replaced): the backup is made only once every write succeeded, and the
    // target keeps its old content until the rename. A backup that cannot
    // be made is passed over (*backed_up false). *backed_up (when given)
    // tells whether there was a file to keep and it was kept.
    bool CommitKeepingBackup(const std::string &backup, bool *backed_up = nullptr);

    // Closes and removes the temporary file; nothing when none is open.
    void Discard();

    // errno of the first failure, 0 when none.
    int error() const { return error_; }
    // strerror of error(), "" when none.
    const char *error_text() const;
    const std::string &target() const { return target_; }
    const std::string &temp_name() const { return temp_; }

  private:
    friend void LibWholeFileRemoveTemporaries();
    // The handler of the ending signals (only what a signal handler may call).
    static void RemoveTemporariesAtSignal(int signal);
    bool Close();
    void Register();
    void Unregister();

    std::string target_;
    std::string temp_;
    FILE *file_ = nullptr;
    int error_ = 0;
    // The registry of open files: a list through the objects themselves,
    // so the fatal path walks it without allocating.
    LibWholeFile *live_prev_ = nullptr;
    LibWholeFile *live_next_ = nullptr;
    bool live_ = false;
    long live_pid_ = 0;   // the process that made the temporary file
};

// Removes the temporary file of every LibWholeFile of this process that is
// still open (a child made by fork leaves its parent's alone). The objects
// stay usable: a later Commit fails, Discard and the destructor close the
// stream. Called by LibFatalExit and at exit; safe to call more than once.
void LibWholeFileRemoveTemporaries();

// The whole text into `target` through a LibWholeFile. True when written;
// otherwise false and *error (when given) the errno, *opened whether the
// temporary file could be made at all (to tell "cannot open" from "cannot
// write").
bool LibWriteWholeFile(const std::string &target, std::string_view text, int mode = LibWholeFile::kUmaskMode,
                       int *error = nullptr, bool *opened = nullptr);
