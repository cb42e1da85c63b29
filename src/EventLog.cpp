/*
 * Keeps one lazily made output stream and an enabled flag. openEventLog opens a new file and moves
 * it in only on success. writeEvent builds one JSON object per line from the name and fields
 * through writeJsonString and writeEventValue, then flushes.
 */
#include "EventLog.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

std::ofstream& logStream()
{
    static std::ofstream stream;
    return stream;
}

bool enabled = false;

}  // namespace

bool openEventLog(const std::string& path)
{
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    if (!stream)
        return false;
    // Move assignment closes and replaces any stream opened before.
    logStream() = std::move(stream);
    enabled = true;
    return true;
}

void closeEventLog()
{
    enabled = false;
    logStream().close();
}

bool isEventLogEnabled()
{
    return enabled;
}

void writeEvent(const std::string& name, const std::vector<EventField>& fields)
{
    if (!enabled || !logStream().is_open())
        return;
    std::string line = "{\"event\":" + writeJsonString(name);
    for (const EventField& field : fields)
        line += "," + writeJsonString(field.key) + ":" + writeEventValue(field.value);
    line += "}\n";
    logStream() << line;
    // Flushing each line lets an outside reader see events as they happen.
    logStream().flush();
}

std::string escapeJson(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        // As unsigned values, bytes from 128 up, such as UTF-8, fall to the default branch and
        // pass through.
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
        case '\t':
            escaped += "\\t";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '"':
            escaped += "\\\"";
            break;
        case '\\':
            escaped += "\\\\";
            break;
        default:
            if (byte < 32) {
                char code[7];
                std::snprintf(code, sizeof code, "\\u%04x", byte);
                escaped += code;
            } else {
                escaped += c;
            }
        }
    }
    return escaped;
}

std::string writeJsonString(const std::string& text)
{
    return "\"" + escapeJson(text) + "\"";
}

std::string writeEventValue(const EventValue& value)
{
    struct Writer {
        std::string operator()(const std::string& text) const { return writeJsonString(text); }
        std::string operator()(int64_t number) const { return std::to_string(number); }
        std::string operator()(uint64_t number) const { return std::to_string(number); }
        std::string operator()(double number) const
        {
            std::ostringstream out;
            // Seventeen significant digits give back the same double when read: 0.1 prints as
            // 0.10000000000000001.
            out.precision(17);
            out << number;
            return out.str();
        }
        std::string operator()(bool flag) const { return flag ? "true" : "false"; }
    };
    return std::visit(Writer{}, value);
}
