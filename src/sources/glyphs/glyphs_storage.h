#pragma once
// The document tree of the .glyphs writer: typed entries in dictionaries and lists, built while the
// writer walks the font, then rendered in one pass as the property-list text of a .glyphs file.
//
// Text rules: every line break is CR LF; a dictionary is "{", its entries sorted by key (UTF-16 code
// units, a prefix first), each as `key = value;`, and "}"; nothing is indented. A text value or key is
// bare only when it is made of A-Z, a-z, 0-9, "." and "_" and does not start with a digit; otherwise it is
// quoted, with a backslash before every backslash and double quote. Numbers use "0.###" with "." whatever
// the locale. The file is UTF-8 without byte-order mark and ends with the root's "}".

#include "fontdata/records/var_tuples.h"
#include "foundation/base_object.h"
#include "foundation/integer_list.h"
#include "rtl/datetime.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TGlyphsDictionaryBase;
class TGlyphsDictionaries;
class TTagObject;
struct TTag;

// "0.###": at most three decimals, rounded, trailing zeros and point dropped; "-0" is written 0.
std::u16string FormatNumber(double aValue);
void AppendNumber(std::u16string& aBuilder, double aValue);
// "m%.3d": m000, m012, m1234.
std::u16string MasterID(int32_t aMasterIndex);
// True when aText may stand without quotes.
bool GlyphsTextIsBare(std::u16string_view aText);
// The text bare or in quotes, escaped.
void AppendGlyphsText(std::u16string& aBuilder, std::u16string_view aText, bool aAlwaysQuote = false);
// The rendered document as the bytes of the file: every CR LF, lone CR and lone LF becomes CR LF and
// the text is encoded as UTF-8 (unpaired surrogates as U+FFFD).
std::string GlyphsFileBytes(std::u16string_view aText);

class TGlyphsStorageBase : public TObjectEx {
    QM_CLASS(TGlyphsStorageBase, TObjectEx)
public:
    explicit TGlyphsStorageBase(std::u16string aKey) : fKey(std::move(aKey)) {}
    ~TGlyphsStorageBase() override;

    // The value alone.
    virtual void ExportValue(std::u16string& aBuilder) const = 0;
    // "key = value;" and a line break.
    void ExportKeyValue(std::u16string& aBuilder) const;

    std::u16string fKey;
};

class TGlyphsStorageString : public TGlyphsStorageBase {
    QM_CLASS(TGlyphsStorageString, TGlyphsStorageBase)
public:
    TGlyphsStorageString(std::u16string aKey, std::u16string aValue)
        : TGlyphsStorageBase(std::move(aKey)), Value(std::move(aValue)) {}
    void ExportValue(std::u16string& aBuilder) const override;
    std::u16string Value;
};

// Always quoted (feature code).
class TGlyphsStorageStringBackslash : public TGlyphsStorageBase {
    QM_CLASS(TGlyphsStorageStringBackslash, TGlyphsStorageBase)
public:
    TGlyphsStorageStringBackslash(std::u16string aKey, std::u16string aValue)
        : TGlyphsStorageBase(std::move(aKey)), Value(std::move(aValue)) {}
    void ExportValue(std::u16string& aBuilder) const override;
    std::u16string Value;
};

class TGlyphsStorageInteger : public TGlyphsStorageBase {
    QM_CLASS(TGlyphsStorageInteger, TGlyphsStorageBase)
public:
    TGlyphsStorageInteger(std::u16string aKey, int32_t aValue)
        : TGlyphsStorageBase(std::move(aKey)), Value(aValue) {}
    void ExportValue(std::u16string& aBuilder) const override;
    int32_t Value;
};

class TGlyphsStorageDouble : public TGlyphsStorageBase {
    QM_CLASS(TGlyphsStorageDouble, TGlyphsStorageBase)
public:
    TGlyphsStorageDouble(std::u16string aKey, double aValue)
        : TGlyphsStorageBase(std::move(aKey)), Value(aValue) {}
    void ExportValue(std::u16string& aBuilder) const override;
    double Value;
};

// A list of numbers: "(1,2)" as a tuple, else one number a line.
class TGlyphsStorageDoubles : public TGlyphsStorageBase {
    QM_CLASS(TGlyphsStorageDoubles, TGlyphsStorageBase)
public:
    explicit TGlyphsStorageDoubles(std::u16string aKey) : TGlyphsStorageBase(std::move(aKey)) {}
    void ExportValue(std::u16string& aBuilder) const override;
    TSingleList fValues;
    bool fAsTuple = false;
};

class TGlyphsStorageIntegers : public TGlyphsStorageBase {
    QM_CLASS(TGlyphsStorageIntegers, TGlyphsStorageBase)
public:
    explicit TGlyphsStorageIntegers(std::u16string aKey) : TGlyphsStorageBase(std::move(aKey)) {}
    void ExportValue(std::u16string& aBuilder) const override;
    TIntegerList fValues;
    bool fAsTuple = false;
};

class TGlyphsStorageDict : public TGlyphsStorageBase {
    QM_CLASS(TGlyphsStorageDict, TGlyphsStorageBase)
public:
    explicit TGlyphsStorageDict(std::u16string aKey);
    ~TGlyphsStorageDict() override;
    void ExportValue(std::u16string& aBuilder) const override;
    std::unique_ptr<TGlyphsDictionaryBase> fDict;
};

// An ordered list of dictionaries that owns them; never sorted.
class TGlyphsDictionaries {
public:
    TGlyphsDictionaries();
    ~TGlyphsDictionaries();
    int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
    TGlyphsDictionaryBase& Items(int32_t aIndex) const { return *fItems.at(static_cast<size_t>(aIndex)); }
    // Takes ownership; returns the dictionary.
    TGlyphsDictionaryBase& Add(std::unique_ptr<TGlyphsDictionaryBase> aDict);
    template <class T> T& AddNew() {
        auto dict = std::make_unique<T>();
        T& result = *dict;
        Add(std::move(dict));
        return result;
    }

private:
    std::vector<std::unique_ptr<TGlyphsDictionaryBase>> fItems;
};

class TSingleNameList;

class TGlyphsStorageList : public TGlyphsStorageBase {
    QM_CLASS(TGlyphsStorageList, TGlyphsStorageBase)
public:
    explicit TGlyphsStorageList(std::u16string aKey) : TGlyphsStorageBase(std::move(aKey)) {}
    void ExportValue(std::u16string& aBuilder) const override;

    TGlyphsDictionaryBase& AddDict();
    // A dictionary "key" = aKey, "value" = aValue; nothing for an empty value.
    void AddDictValue(const std::u16string& aKey, const std::u16string& aValue);
    // A dictionary "key" = aKey, "values" = one "language"/"value" dictionary per name whose language has
    // a code; nothing for an empty list.
    void AddDictValues(const std::u16string& aKey, const TSingleNameList& aNames);

    TGlyphsDictionaries fDicts;
};

// The node texts of one contour.
class TNodeList : public std::vector<std::u16string> {};

class TGlyphsStorageNodes : public TGlyphsStorageBase {
    QM_CLASS(TGlyphsStorageNodes, TGlyphsStorageBase)
public:
    explicit TGlyphsStorageNodes(std::u16string aKey) : TGlyphsStorageBase(std::move(aKey)) {}
    void ExportValue(std::u16string& aBuilder) const override;
    TNodeList fNodes;
};

// An ordered dictionary of entries that owns them; sorted by key when rendered.
class TGlyphsDictionaryBase {
public:
    TGlyphsDictionaryBase();
    virtual ~TGlyphsDictionaryBase();
    TGlyphsDictionaryBase(const TGlyphsDictionaryBase&) = delete;
    TGlyphsDictionaryBase& operator=(const TGlyphsDictionaryBase&) = delete;

    int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
    TGlyphsStorageBase& Items(int32_t aIndex) const { return *fItems.at(static_cast<size_t>(aIndex)); }
    // The first entry of that key, or null.
    TGlyphsStorageBase* Find(std::u16string_view aKey) const;

    void AddPair(const std::u16string& aKey, const std::u16string& aValue);
    void AddPair(const std::u16string& aKey, const char16_t* aValue) {
        AddPair(aKey, std::u16string(aValue));
    }
    void AddPair(const std::u16string& aKey, int32_t aValue);
    void AddPair(const std::u16string& aKey, bool aValue);
    void AddPair(const std::u16string& aKey, double aValue);
    void AddPair(const std::u16string& aKey, const TTag& aValue);
    void AddPair(const std::u16string& aKey, const TIntegerList& aValue, bool aAsTuple);
    // The colour of a tag: its index among the twelve .glyphs colours, else an RGBA tuple; nothing for
    // an object without a tag.
    void AddPair(const std::u16string& aKey, const TTagObject& aValue);
    void AddPairOptional(const std::u16string& aKey, bool aValue, bool aDefault);
    void AddPairOptional(const std::u16string& aKey, int32_t aValue, int32_t aDefault);
    void AddPairOptional(const std::u16string& aKey, double aValue, double aDefault);
    void AddPairOptional(const std::u16string& aKey, const std::u16string& aValue,
                         const std::u16string& aDefault);
    void AddPairOptional(const std::u16string& aKey, const TSingleList& aValue);
    void AddTuple2(const std::u16string& aKey, double aValue1, double aValue2);
    void AddTuple2(const std::u16string& aKey, int32_t aValue1, int32_t aValue2);
    void AddPairBackslash(const std::u16string& aKey, const std::u16string& aValue);
    TGlyphsDictionaryBase& AddPairDict(const std::u16string& aKey);
    TGlyphsStorageList& AddList(const std::u16string& aKey);
    TGlyphsStorageNodes& AddNodes(const std::u16string& aKey);
    // "yyyy-mm-dd hh:nn:ss".
    void AddDateTime(const std::u16string& aKey, TDateTime aValue);
    void AddMasterID(const std::u16string& aKey, int32_t aMasterIndex);
    void AddNameValue(const std::u16string& aName, int32_t aValue);
    void AddNameValue(const std::u16string& aName, const std::u16string& aValue);
    // "value" lists the numbers of the set bits, ascending.
    void AddNameValueBits(const std::u16string& aName, uint32_t aBits);

    // Appends the entry; returns it.
    TGlyphsStorageBase& Add(std::unique_ptr<TGlyphsStorageBase> aEntry);

    // Sorts the entries (of this dictionary; nested ones when they render) and renders.
    void Export(std::u16string& aBuilder);

private:
    std::vector<std::unique_ptr<TGlyphsStorageBase>> fItems;
};

// The language code of a localized name's language (1033 is "dflt"); empty when it has none.
std::u16string GlyphsLanguageCode(int32_t aLanguageID);

} // namespace qm
