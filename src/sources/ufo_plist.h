#pragma once
// The reader base of UFO packages and designspace documents: element checks, typed readers of Apple
// property-list values with fixed messages, and the walk over a property-list dict as key/value pairs.
//
// A failure on an element begins with where the element stands ("fontinfo.plist:12:5: Expecting an
// integer: string - abc"), so a user finds the value the import stopped at.

#include "foundation/base_object.h"
#include "platform/xml_dom.h"
#include "rtl/datetime.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// Raised by the UFO importer and exporter.
QM_DECLARE_EXCEPTION(EUFOException, Exception)

class TUFOImporter;

class TBaseXML : public TObjectEx {
    QM_CLASS(TBaseXML, TObjectEx)
public:
    // ---- element checks

    // Raises "%s not found" (the expected name) when the element is missing or named otherwise.
    void CheckNodeName(const TXmlNode& element, std::string_view name) const;
    // The first child element of that name; "%s not found" when there is none.
    TXmlNode RequiredChild(const TXmlNode& element, std::string_view name) const;
    // The attribute's value; "%s not found" when absent.
    std::u16string RequiredAttribute(const TXmlNode& element, std::string_view name) const;
    const char* RequiredAttributeUtf8(const TXmlNode& element, std::string_view name) const;
    int32_t CheckIntegerRange(int32_t value, int32_t min, int32_t max) const;
    // The same for a value read from the element: the message begins with where the element stands.
    int32_t CheckIntegerRange(const TXmlNode& element, int32_t value, int32_t min, int32_t max) const;
    static bool IsTrueText(std::u16string_view text) { return text == u"true"; }

    // ---- property-list values

    std::u16string ReadString(const TXmlNode& element) const;
    int32_t ReadInteger(const TXmlNode& element, bool allowNegative) const;
    int32_t ReadIntegerOrReal(const TXmlNode& element, bool allowNegative) const;
    double ReadNumber(const TXmlNode& element) const;
    TDateTime ReadDateTime(const TXmlNode& element) const;
    // Empties the list, then reads every item; raises "Expecting %d integers" unless there are count.
    void ReadIntegerList(const TXmlNode& element, std::vector<int32_t>& list, int32_t count) const;
    uint32_t ReadBitSet32(const TXmlNode& element) const;
    std::array<uint32_t, 4> ReadBitSet128(const TXmlNode& element, int32_t lowestBit,
                                          int32_t highestBit) const;
    // ARGB from the text "red, green, blue, alpha" (each 0 to 1).
    uint32_t ReadColor(const TXmlNode& element) const;
    // Appends each blank-separated number of the element's text.
    void ReadSingleList(const TXmlNode& element, std::vector<float>& list) const;

    // ---- number texts of attributes and values (a period as decimal separator, whatever the locale)

    // The number of an attribute or a value text; EConvertError naming where it stands otherwise.
    double ParseNumber(const TXmlNode& element, std::string_view text) const;
    int32_t ParseInteger(const TXmlNode& element, std::u16string_view text) const;
    // A hexadecimal number (a code point or a selector); EConvertError otherwise.
    int32_t ParseHex(const TXmlNode& element, std::u16string_view text) const;

protected:
    // Raises the class's exception with the element's location in front of the formatted message.
    [[noreturn]] void RaiseAt(const TXmlNode& element, std::u16string_view format,
                              std::initializer_list<TVarRec> args) const;
    // The message with "file:line:column: " of the element in front (nothing for no element).
    static std::u16string AtElement(const TXmlNode& element, std::u16string_view message);
};

// A reader of one property-list dict: the pairs in order, with hooks before and after.
class TBaseDict : public TBaseXML {
    QM_CLASS(TBaseDict, TBaseXML)
public:
    // Walks the dict: the element must be a dict of key/value pairs.
    void Process(const TXmlNode& dict);

protected:
    virtual void BeginProcess() {}
    virtual void EndProcess();
    virtual void ProcessKey(const TXmlNode& key, const TXmlNode& value);
};

// The dict readers of a UFO package: each serves one importer.
class TBaseDictUFO : public TBaseDict {
    QM_CLASS(TBaseDictUFO, TBaseDict)
public:
    explicit TBaseDictUFO(TUFOImporter* aUFOImporter) : fUFOImporter(aUFOImporter) {}

protected:
    TUFOImporter* fUFOImporter;
};

// One item of the fontinfo array openTypeGaspRangeRecords: adds a gasp range to the font.
class TDictGaspRangeRecords : public TBaseDictUFO {
    QM_CLASS(TDictGaspRangeRecords, TBaseDictUFO)
public:
    using TBaseDictUFO::TBaseDictUFO;

protected:
    void EndProcess() override;
    void ProcessKey(const TXmlNode& key, const TXmlNode& value) override;

public:
    int32_t fRangeGaspBehavior = 0;
    int32_t fRangeMaxPPEM = 0;
};

// One item of the fontinfo array openTypeNameRecords: a Windows-platform record (or an English one)
// becomes the font's naming record of that language.
class TDictNameRecords : public TBaseDictUFO {
    QM_CLASS(TDictNameRecords, TBaseDictUFO)
public:
    using TBaseDictUFO::TBaseDictUFO;

protected:
    void EndProcess() override;
    void ProcessKey(const TXmlNode& key, const TXmlNode& value) override;

public:
    int32_t fNameID = 0;
    int32_t fPlatformID = 0;
    int32_t fEncodingID = 0;
    int32_t fLanguageID = 0;
    std::u16string fString;
};

} // namespace qm
