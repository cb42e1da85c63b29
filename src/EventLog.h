#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// JSON lines for tools that follow the client from outside. The log is off unless a file
// was opened for it; an ordinary run writes nothing. Main thread only.

using EventValue = std::variant<std::string, int64_t, uint64_t, double, bool>;

struct EventField {
    std::string key;
    EventValue value;
};

// Opens (truncates) the log file and enables the log; false, with the log left as it was,
// when the file cannot be opened.
bool openEventLog(const std::string& path);
// Closes the file and disables the log.
void closeEventLog();

// Callers test this before gathering an event's fields, so a run without a log does no
// work for it.
bool isEventLogEnabled();
// One line, {"event":"name","key":value,...} with no blanks, written and flushed; nothing
// while the log is disabled.
void writeEvent(const std::string& name, const std::vector<EventField>& fields);

// Tab, line feed, carriage return, quote and backslash as their two-character escapes,
// other bytes below 32 as \u00XX; every other byte, UTF-8 included, unchanged.
std::string escapeJson(const std::string& text);
// The escaped text between double quotes.
std::string writeJsonString(const std::string& text);
// Integers in decimal, doubles with 17 significant digits, bools as true/false, strings
// quoted.
std::string writeEventValue(const EventValue& value);
