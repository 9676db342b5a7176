#pragma once
// A small XML document reader (a DOM over pugixml): load a document from a file or from bytes, the
// document element, element names, text content, child lists, the first child of a name and attributes
// by name. The readers of property lists, glyph files, designspace documents and the composites data
// file rely on nothing more.
//
// Documents are parsed with pugixml's default options: comments, processing instructions and the
// document type are dropped, blank text between elements is dropped, entities are expanded, line breaks
// become LF. Numbers are never parsed here, so no locale is involved.
//
// A document can also be built: CreateNew gives an empty document with its XML declaration, elements,
// attributes and texts are appended, and SaveToFile writes it (to a temporary file renamed over the
// target, so a failed save leaves the old file whole).
//
// Every node knows its position in the file, so that a reader's error can start with the file name,
// the line and the column of the element it rejects ("glyphs/a.glif:3:5: ...").

#include "rtl/exceptions.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace pugi {
struct xml_node_struct;
struct xml_attribute_struct;
} // namespace pugi

namespace qm {

// A file that cannot be read or is no well-formed XML.
QM_DECLARE_EXCEPTION(EXmlDocumentError, Exception)

class TXmlDocument;

// An attribute of an element, a small handle like a node; the attributes of an element are walked in
// document order from TXmlNode::FirstAttribute.
class TXmlAttribute {
public:
    TXmlAttribute() = default;

    explicit operator bool() const { return fAttribute != nullptr; }
    std::string_view NameUtf8() const;
    // Never nullptr ("" for no attribute).
    const char* ValueUtf8() const;
    TXmlAttribute Next() const;

private:
    friend class TXmlNode;
    explicit TXmlAttribute(pugi::xml_attribute_struct* attribute) : fAttribute(attribute) {}
    pugi::xml_attribute_struct* fAttribute = nullptr;
};

// A node of a loaded document: an element or a text node (text or CDATA). A default node is no node;
// every query on it answers empty. Nodes are small handles, valid while their document lives.
class TXmlNode {
public:
    TXmlNode() = default;

    bool IsNull() const { return fNode == nullptr; }
    explicit operator bool() const { return fNode != nullptr; }
    bool IsElement() const;
    bool IsText() const;

    // The element's name; "#text" for a text node; empty for no node.
    std::u16string NodeName() const;
    std::string_view NodeNameUtf8() const;
    // Whether this is an element of exactly that name (case-sensitive).
    bool NameIs(std::string_view name) const;

    // The text of a text node; of an element, its text children one after another (nested elements
    // add nothing).
    std::u16string Text() const;
    std::string TextUtf8() const;

    // The child nodes: elements and text nodes, in document order.
    TXmlNode FirstChild() const;
    TXmlNode NextSibling() const;
    int32_t ChildCount() const;
    // The child at that index (no node when out of range); a walk from the start, so iterate with
    // FirstChild / NextSibling where the order is all that matters.
    TXmlNode Child(int32_t index) const;
    // The first child element of that name; no node when there is none.
    TXmlNode ChildByName(std::string_view name) const;

    // The element's first attribute; none for a text node or an element without attributes.
    TXmlAttribute FirstAttribute() const;
    bool HasAttribute(std::string_view name) const;
    // The attribute's value; empty when absent.
    std::u16string Attribute(std::string_view name) const;
    // The attribute's value as UTF-8; nullptr when absent.
    const char* AttributeUtf8(std::string_view name) const;

    // Building (elements only; nothing for no node): the new child element, an attribute set or
    // replaced, a text child appended.
    TXmlNode AppendElement(std::string_view name) const;
    void SetAttribute(std::string_view name, std::u16string_view value) const;
    void AppendText(std::u16string_view text) const;

    // Where the node starts in its file: 1-based line and column (in characters); 0 and 0 when unknown.
    void Position(int32_t& line, int32_t& column) const;
    // "file:line:column" of the node's start ("file" alone when the position is unknown).
    std::u16string Location() const;
    const TXmlDocument* Document() const { return fDocument; }

private:
    friend class TXmlDocument;
    TXmlNode(pugi::xml_node_struct* node, const TXmlDocument* document) : fNode(node), fDocument(document) {}
    pugi::xml_node_struct* fNode = nullptr;
    const TXmlDocument* fDocument = nullptr;
};

class TXmlDocument {
public:
    TXmlDocument();
    ~TXmlDocument();
    TXmlDocument(const TXmlDocument&) = delete;
    TXmlDocument& operator=(const TXmlDocument&) = delete;

    // Reads and parses the file. Raises EXmlDocumentError naming the file when it cannot be read, and
    // naming file, line and column with the parser's description when it is no well-formed XML.
    void LoadFromFile(std::u16string_view path);
    // The same, except that a file that does not exist gives false (one look at the file system, not a
    // test before the read).
    bool LoadFromFileIfExists(std::u16string_view path);
    // Parses the bytes; fileName is the name errors and locations give.
    void LoadFromBytes(std::string_view bytes, std::u16string_view fileName);

    // Empties the document and gives it the declaration <?xml version="aVersion" encoding="UTF-8"?>.
    void CreateNew(std::u16string_view aVersion = u"1.0");
    // The root element, made when the document has none yet (only after CreateNew).
    TXmlNode ForceDocumentElement(std::string_view name);
    // The version of the declaration; empty when the document has none.
    std::u16string Version() const;
    // The document as UTF-8 text, indented by two blanks.
    std::string SaveToString() const;
    // Writes SaveToString to the file; raises EXmlDocumentError naming the file when it cannot.
    void SaveToFile(std::u16string_view path) const;

    // The root element; no node before a successful load.
    TXmlNode DocumentElement() const;
    const std::u16string& FileName() const;

    // The 1-based line and column of a byte offset in the loaded text.
    void PositionOfOffset(ptrdiff_t offset, int32_t& line, int32_t& column) const;

private:
    // Parses the bytes held, named fileName in errors.
    void ParseBytes(std::u16string_view fileName);

    struct TImpl;
    std::unique_ptr<TImpl> fImpl;
};

} // namespace qm
