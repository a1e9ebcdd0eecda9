#include "TimetableFile.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>

bool operator==(const EventRecord& a, const EventRecord& b)
{
    return a.type == b.type && a.eventName == b.eventName && a.grade == b.grade &&
           a.code == b.code && a.refreshTime == b.refreshTime && a.region == b.region &&
           a.rockmine == b.rockmine && a.equipment == b.equipment && a.package == b.package &&
           a.posImage == b.posImage && a.attackText == b.attackText && a.attackUrl == b.attackUrl &&
           a.bossImage == b.bossImage && a.duration == b.duration;
}

namespace {

bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool StartsWithByteOrderMark(std::string_view bytes)
{
    auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
    return starts("\xEF\xBB\xBF") || starts("\xFF\xFE") || starts("\xFE\xFF") ||
           starts(std::string_view("\0\0\xFE\xFF", 4));
}

// Encodings the XML reader decodes by itself (UTF-16 and UTF-32 it recognises by their bytes).
bool ReaderKnows(std::string encoding)
{
    std::transform(encoding.begin(), encoding.end(), encoding.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* known : {"utf-8", "utf8", "us-ascii", "ascii", "iso-8859-1", "latin1",
                              "utf-16", "utf-32", "ucs-2", "ucs-4"})
        if (encoding == known)
            return true;
    return false;
}

std::wstring Attribute(const pugi::xml_node& event, const char* name)
{
    return pugi::as_wide(event.attribute(name).value());
}

} // namespace

std::string DeclaredEncoding(std::string_view bytes)
{
    if (bytes.size() < 6 || bytes.substr(0, 5) != "<?xml" || !IsXmlSpace(bytes[5]))
        return std::string();
    const std::string_view declaration = bytes.substr(0, bytes.find("?>"));
    size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return std::string();
    at += 8;
    while (at < declaration.size() && IsXmlSpace(declaration[at]))
        ++at;
    if (at >= declaration.size() || declaration[at] != '=')
        return std::string();
    ++at;
    while (at < declaration.size() && IsXmlSpace(declaration[at]))
        ++at;
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return std::string();
    const char quote = declaration[at++];
    const size_t end = declaration.find(quote, at);
    if (end == std::string_view::npos)
        return std::string();
    return std::string(declaration.substr(at, end - at));
}

std::vector<EventRecord> ParseTimetable(std::string_view bytes, const CharsetConverter& converter)
{
    pugi::xml_document document;
    pugi::xml_parse_result parsed;
    const std::string encoding = DeclaredEncoding(bytes);
    if (StartsWithByteOrderMark(bytes) || encoding.empty() || ReaderKnows(encoding)) {
        parsed = document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default,
                                      pugi::encoding_auto);
    } else {
        const std::optional<std::string> utf8 = converter(encoding, bytes);
        if (!utf8)
            return {};
        parsed = document.load_buffer(utf8->data(), utf8->size(), pugi::parse_default,
                                      pugi::encoding_utf8);
    }
    if (!parsed)
        return {};

    std::vector<EventRecord> events;
    for (const pugi::xml_node& event : document.document_element().children("Event")) {
        EventRecord record;
        record.type = Attribute(event, "Type");
        record.eventName = Attribute(event, "EventName");
        record.grade = Attribute(event, "Grade");
        record.code = Attribute(event, "Code");
        record.refreshTime = Attribute(event, "RefreshTime");
        record.region = Attribute(event, "Region");
        record.rockmine = Attribute(event, "Rockmine");
        record.equipment = Attribute(event, "Equipment");
        record.package = Attribute(event, "Package");
        record.posImage = Attribute(event, "PosImage");
        record.attackText = Attribute(event, "AttackText");
        record.attackUrl = Attribute(event, "AttackUrl");
        record.bossImage = Attribute(event, "BossImage");
        record.duration = Attribute(event, "Duration");
        events.push_back(std::move(record));
    }
    return events;
}
