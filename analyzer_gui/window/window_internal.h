// Helpers the files of the analyzer's window share among themselves.
#pragma once

#include <X11/Intrinsic.h>

#include <ctime>
#include <string>

// The month of a three-letter name ("Jan" to "Dec", any case), 0 to 11;
// -1 for anything else (weekday names among them).
int diMonthOfName(const std::string &name);
// A day (month 0 to 11) at a time of day, local time, normalised.
struct tm diDayAt(int year, int month, int day, int hour, int minute, int second);
// The time as the window's records hold it, "%d-%b-%Y:%X".
std::string diComposeTime(struct tm *time);
// Adds the hot-spot handlers to the widgets of the tags (a dialog fetched
// after the window).
void diAddHotSpotHandlers(int first_tag, int last_tag);
