// Small Motif helpers of the kit's dialogs.
#pragma once

#include <Xm/Xm.h>

#include <string>

// An argument by resource name (Xbae's names are plain string literals).
inline Arg XrtArg(const char *name, XtArgVal value) { return Arg{const_cast<char *>(name), value}; }

// A compound string of a text (line ends become separators), freed with
// the object.
class XrtXmString {
  public:
    explicit XrtXmString(const char *text)
        : s_(XmStringCreateLtoR(const_cast<char *>(text ? text : ""), const_cast<char *>(XmFONTLIST_DEFAULT_TAG))) {}
    explicit XrtXmString(const std::string &text) : XrtXmString(text.c_str()) {}
    ~XrtXmString() { XmStringFree(s_); }
    XrtXmString(const XrtXmString &) = delete;
    XrtXmString &operator=(const XrtXmString &) = delete;
    operator XmString() const { return s_; }
    XtArgVal arg() const { return reinterpret_cast<XtArgVal>(s_); }

  private:
    XmString s_;
};

#include <memory>

// The text of a compound string, its separators as line ends.
inline std::string XrtXmText(XmString s) {
    if (!s) return {};
    XmParseMapping map[1];
    Arg args[] = {{XmNincludeStatus, XmINSERT},
                  {XmNpattern, reinterpret_cast<XtArgVal>("\n")},
                  {XmNpatternType, XmCHARSET_TEXT},
                  {XmNsubstitute, reinterpret_cast<XtArgVal>(XmStringSeparatorCreate())}};
    map[0] = XmParseMappingCreate(args, XtNumber(args));
    XmStringFree(reinterpret_cast<XmString>(args[3].value));
    char *raw = static_cast<char *>(
        XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, map, 1, XmOUTPUT_ALL));
    XmParseMappingFree(map[0]);
    std::string text = raw ? raw : "";
    XtFree(raw);
    return text;
}

// Hands the object to the widget: it is freed when the widget is destroyed.
template <class T>
void XrtFreeWithWidget(Widget w, std::unique_ptr<T> owned) {
    XtAddCallback(
        w, XmNdestroyCallback, [](Widget, XtPointer client, XtPointer) { std::unique_ptr<T>(static_cast<T *>(client)); },
        owned.release());
}
