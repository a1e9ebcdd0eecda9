#pragma once

// A layout file as a plain tree: elements with their attributes in document order, all text in
// UTF-8. Parsing stops at the limits below, so that a hostile or broken file costs bounded time and
// memory; the window then shows nothing rather than part of a tree.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct LayoutElement {
    std::string tag;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<LayoutElement> children;

    // The value of the first attribute named `name` (ASCII case ignored), or null.
    const std::string* Attribute(std::string_view name) const;
};

struct LayoutParseResult {
    bool ok = false;
    std::string error; // why parsing failed, for the log; empty on success
    LayoutElement root;
};

constexpr std::size_t kMaxLayoutDepth = 64;
constexpr std::size_t kMaxLayoutElements = 20000;

// Parses a UTF-8 (or BOM-marked UTF-16) XML layout. Comments, processing instructions and text
// between elements are ignored.
LayoutParseResult ParseLayout(std::string_view xml);

bool EqualsIgnoringCase(std::string_view a, std::string_view b);
