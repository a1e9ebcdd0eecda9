#pragma once

#include "CharsetConverter.h"
#include "EventRecord.h"

#include <string_view>
#include <vector>

// The <Event> children of the document's root element, in document order. The text is decoded as
// XML prescribes: a byte-order mark first, else the encoding the declaration names (converted
// with `converter` when the XML reader does not know it, such as GBK), else UTF-8. A document that
// cannot be decoded or is not well-formed gives no events.
std::vector<EventRecord> ParseTimetable(std::string_view bytes,
                                        const CharsetConverter& converter = ConvertCharsetToUtf8);

// The encoding named by the XML declaration at the start of `bytes`; empty when there is none.
std::string DeclaredEncoding(std::string_view bytes);
