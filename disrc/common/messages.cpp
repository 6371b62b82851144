// The message catalogue and the routing of messages by severity and mode.
#include "lib_message.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "lib_root.h"
#include "lib_text.h"

namespace {

// Looks up a message by key in a catalogue file, formats it and delivers it to an installed router
// or to the standard streams. LibMessage and LibMessageWithParent feed LibVMessage, which finds
// the format and passes the finished text to MessageWithSeverityWithParent. Time spent inside the
// router is added up in message_waited, so that callers can tell waiting from work. The router,
// the clock and the two output hooks are static pointers, and null selects the built-in behaviour.
constexpr std::size_t kMessageRoom = 1024;

LibMessageRouter message_router = nullptr;
LibMessageClock message_clock = nullptr;
double message_waited = 0.0;
int message_router_depth = 0;   // a router's own messages are inside its wait
LibWriteOutHook write_out_hook = nullptr;
LibWriteLeftoutHook write_leftout_hook = nullptr;

struct FileCloser {
    void operator()(FILE *f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

LibMessageSeverity severity_of(const char *word) {
    if (std::strcmp(word, "WARNING") == 0) return LIB_SEV_WARNING;
    if (std::strcmp(word, "ERROR") == 0) return LIB_SEV_ERROR;
    if (std::strcmp(word, "INFO") == 0) return LIB_SEV_INFO;
    // An unknown word is not an error: the message is shown without a header.
    return LIB_SEV_PLAIN;
}

// The header prefix: di_prefix_caps less one trailing '_' or '$'.
std::string header_prefix() {
    std::string prefix = di_prefix_caps ? di_prefix_caps : "VANTREL_";
    if (!prefix.empty() && (prefix.back() == '_' || prefix.back() == '$')) prefix.pop_back();
    return prefix;
}

// Reports trouble with the catalogue itself, so it must not look up a key: that would fail the
// same way and recurse. Its 0 tells the caller that the wanted message was not shown.
int show_fixed(void *parent, const char *format, const char *arg) {
    char text[kMessageRoom];
    std::snprintf(text, sizeof text, format, arg);
    MessageWithSeverityWithParent(parent, text, nullptr, LIB_SEV_WARNING);
    return 0;
}

}  // namespace

void LibDbFilePath(char *buffer, std::size_t size, const char *name) {
    char root[LIB_ROOT_SIZE] = {};
    LibGetLibrary64(root);
    // No slash is put before "db" because LibGetLibrary64 supplies it: "/opt/vantrel/" and
    // "messages.msg" give "/opt/vantrel/db/vantrel_messages.msg".
    std::snprintf(buffer, size, "%sdb/%s%s", root, sw_prefix ? sw_prefix : "vantrel_", name);
}

// The arguments must match the conversions of the catalogue's format in number and type; nothing
// here checks them.
int LibVMessage(void *parent, const char *key, va_list args) {
    if (!key) return 0;
    char path[LIB_ROOT_SIZE + 64];
    LibDbFilePath(path, sizeof path, "messages.msg");

    FilePtr catalogue(std::fopen(path, "r"));
    if (!catalogue) return show_fixed(parent, "Cannot open message file: %s", path);

    char line[LIB_LINE_SIZE];
    if (!LibfGetKeyWordLine(catalogue.get(), key, line)) return show_fixed(parent, "Cannot find error message %s", key);
    // Closed before delivery, so the file is not held open while a router waits.
    catalogue.reset();
    // A line without its quoted text (or cut inside it) has no format to
    // show: it is refused rather than shown as a broken message.
    const char *open_quote = std::strchr(line, '"');
    if (!open_quote || !std::strchr(open_quote + 1, '"'))
        return show_fixed(parent, "The message catalogue's line for %s has no quoted text", key);

    char word[LIB_LINE_SIZE], severity_word[LIB_LINE_SIZE], format[LIB_LINE_SIZE];
    char *cursor = line;
    // The order matters, as each call moves `cursor` on: key, severity word, then the quoted text.
    LibGetToken(&cursor, word, ' ');
    LibGetToken(&cursor, severity_word, ' ');
    LibGetToken(&cursor, format, '"');
    const LibMessageSeverity severity = severity_of(severity_word);

    std::string effective;
    if (LibGetUI() == 2) {
        effective = format;
    } else {
        // The carets are marks that MessageFilterToken removes later. An ERROR with text "No file"
        // becomes "VANTREL-ERROR^ ^ No file" and prints as "VANTREL-ERROR  No file".
        if (severity != LIB_SEV_PLAIN) effective = header_prefix() + "-" + severity_word + "^ ^";
        effective += " ";
        effective += format;
    }

    char text[kMessageRoom];
    // Longer text is cut to 1023 characters.
    std::vsnprintf(text, sizeof text, effective.c_str(), args);
    return MessageWithSeverityWithParent(parent, text, key, severity);
}

int LibMessage(const char *key, ...) {
    va_list args;
    va_start(args, key);
    const int shown = LibVMessage(nullptr, key, args);
    va_end(args);
    return shown;
}

int LibMessageWithParent(void *parent, const char *key, ...) {
    va_list args;
    va_start(args, key);
    const int shown = LibVMessage(parent, key, args);
    va_end(args);
    return shown;
}

int MessageFilterToken(char *text) {
    if (!text) return 0;
    // Works in place: `out` never gets ahead of `in`, since the text can only shrink.
    char *out = text;
    for (const char *in = text; *in; ++in)
        if (*in != '^') *out++ = *in;
    *out = '\0';
    return 1;
}

// `text` must be writable, because the carets are removed from it. A router gets it with the
// carets still in.
int MessageWithSeverityWithParent(void *parent, char *text, const char *key, LibMessageSeverity severity) {
    if (!text) return 0;
    if (message_router) {
        // Counted on the way out, also when the router unwinds.
        struct Wait {
            // Must stay declared before `entered`, whose initializer reads it. Only the outermost
            // call counts: a router that takes 5 s, 2 of them in a message of its own, adds 5 and
            // not 7.
            bool outermost = message_router_depth++ == 0;
            double entered = outermost ? LibMessageClockSeconds() : 0.0;
            ~Wait() {
                if (outermost) message_waited += LibMessageClockSeconds() - entered;
                --message_router_depth;
            }
        } wait;
        return message_router(parent, text, key, severity);
    }
    MessageFilterToken(text);
    FILE *stream = (severity == LIB_SEV_INFO || severity == LIB_SEV_PLAIN) ? stdout : stderr;
    std::fprintf(stream, "%s\n", text);
    // Flushed each time, so that messages split over stdout and stderr appear in the order they
    // were sent.
    std::fflush(stream);
    return 1;
}

int MessageWithSeverity(char *text, const char *key, LibMessageSeverity severity) {
    return MessageWithSeverityWithParent(nullptr, text, key, severity);
}

// The built-in clock has no meaningful zero point; only differences between readings are of use.
double LibMessageClockSeconds() {
    if (message_clock) return message_clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Change the clock only outside a router call: the wait subtracts two readings, which must come
// from the same clock.
LibMessageClock LibSetMessageClock(LibMessageClock clock) {
    LibMessageClock old = message_clock;
    message_clock = clock;
    return old;
}

// A wait still running is not included; it is added when the outermost router call ends.
double LibMessageWaitSeconds() { return message_waited; }

LibMessageRouter LibSetMessageRouter(LibMessageRouter router) {
    LibMessageRouter old = message_router;
    message_router = router;
    return old;
}

// `value` reaches only the hook; the built-in path writes just the text.
int WriteOutBuffer(FILE *file, int value, const char *text) {
    if (write_out_hook) return write_out_hook(file, value, text);
    if (file && text) std::fputs(text, file);
    return 1;
}

// Does nothing without a hook, as the built-in path of WriteOutBuffer keeps nothing back itself.
void WriteLeftoutBuffer(FILE *file) {
    if (write_leftout_hook) write_leftout_hook(file);
}

// Returns the previous hook so that a caller can put it back; null returns to writing directly to
// the file.
LibWriteOutHook LibSetWriteOutHook(LibWriteOutHook hook) {
    LibWriteOutHook old = write_out_hook;
    write_out_hook = hook;
    return old;
}

LibWriteLeftoutHook LibSetWriteLeftoutHook(LibWriteLeftoutHook hook) {
    LibWriteLeftoutHook old = write_leftout_hook;
    write_leftout_hook = hook;
    return old;
}
