// pltable_font_probe <folder>: makes the folder (which holds no fonts) the
// X server's whole font path and creates a Table, which cannot load any
// font and must end the program with status 1. Prints "created" if it
// comes back.
#include <X11/Shell.h>
#include <unistd.h>

#include <cstdio>

#include "pl_table.h"

int main(int argc, char **argv) {
    ::alarm(60);
    if (argc < 2) return 2;
    XtToolkitInitialize();
    XtAppContext app = XtCreateApplicationContext();
    int count = 0;
    Display *d = XtOpenDisplay(app, nullptr, "pltable_font_probe", "PlTableFontProbe", nullptr, 0, &count, nullptr);
    if (!d) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    // The shell takes the toolkit's own fonts first; the table comes after
    // the fonts are gone.
    Widget shell = XtVaAppCreateShell("probe", "Probe", applicationShellWidgetClass, d, nullptr);
    char *path[] = {argv[1]};
    XSetFontPath(d, path, 1);
    XSync(d, False);
    TableCreate(shell, const_cast<char *>("table"), nullptr, 0);
    std::printf("created\n");
    return 0;
}
