#pragma once

// A small, lenient reader for the JSON bodies of the portal's sign-in service. Containers are
// split into their members only when first inspected, and nodes are shared by reference count,
// so copies of a document are cheap and a document is released when its last copy goes away.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class JsonKind { Null = 0, String = 1, Number = 2, Boolean = 3, Array = 4, Object = 5 };

class JsonNode {
  public:
    using Children = std::vector<std::shared_ptr<JsonNode>>;
    using const_iterator = Children::const_iterator;

    // The source text and the span [offset, offset + length) that holds this node's value.
    JsonNode(std::shared_ptr<const std::string> source, std::size_t offset, std::size_t length,
             std::string name);

    JsonKind Kind() const;
    // The member name inside an object; empty for array elements and the root.
    const std::string& Name() const { return m_name; }
    // The decoded text of a string node.
    const std::string& Text() const { return m_text; }
    double Number() const { return m_number; }
    bool Flag() const { return m_flag; }

    // The children of an array or object in document order; none for other kinds.
    const_iterator begin() const;
    const_iterator end() const;
    std::size_t size() const;

  private:
    void Classify();
    void SplitOnce() const;

    std::shared_ptr<const std::string> m_source;
    std::size_t m_offset;
    std::size_t m_length;
    std::string m_name;
    std::string m_text;
    double m_number = 0;
    bool m_flag = false;
    // Containers are split lazily; splitting may also turn a malformed object into null.
    mutable JsonKind m_kind = JsonKind::Null;
    mutable bool m_split = false;
    mutable Children m_children;
};

class JsonDocument {
  public:
    JsonDocument(std::shared_ptr<JsonNode> root, std::vector<std::string> leadingComments);

    const JsonNode& Root() const { return *m_root; }
    // Comments written before the top-level value, each as it stood in the text.
    const std::vector<std::string>& LeadingComments() const { return m_leadingComments; }

  private:
    std::shared_ptr<JsonNode> m_root;
    std::vector<std::string> m_leadingComments;
};

// The document of `text`, or nothing when the text is not an object or array after
// whitespace and comments are dropped.
std::optional<JsonDocument> Parse(std::string_view text);

// The first child of an object or array whose name is exactly `name`, or node.end().
JsonNode::const_iterator FindMember(const JsonNode& node, std::string_view name);

// null 0; number truncated toward zero (clamped to the 32-bit range); string read as a decimal
// number, then truncated; true 1, false 0; containers 0.
std::int32_t AsInteger(const JsonNode& node);
