#pragma once
// Tables whose bytes are held unchanged while other parts of the system read or write them.
//
// TTableOTBase keeps the bytes in a memory stream of its own and is empty when it holds none: its kinds
// hold the layout tables GSUB, GPOS and GDEF (the layout writer writes into Data on export, the layout
// reader reads it on import) and CFF2. TTableOTBase itself takes any tag; its kinds only their own.
//
// The TStreamTable kinds hold glyf (the exporter writes the glyph data straight into the stream) and the
// variation tables STAT, avar, fvar, gvar, MVAR, HVAR and VVAR, and VORG (the importer keeps it for
// writing the font back, the font container does not take it); they are never empty, so a glyf table
// read from no bytes is kept.

#include "fontdata/records/table_base.h"

#include <cstdint>
#include <memory>

namespace qm {

class TMemoryStream;
class TStream;

class TTableOTBase : public TFontTable {
    QM_CLASS(TTableOTBase, TFontTable, .LogTagName = u"TTableOTBase")
public:
    explicit TTableOTBase(const TTag& TheTableTag);
    ~TTableOTBase() override;

    TMemoryStream& Data() const { return *fData; }

    // Replaces the held bytes by the whole content of StreamData, from its beginning to its end.
    void LoadFromStream(TStream& StreamData) override;
    // All held bytes, at StreamData's position.
    void SaveToStream(TStream& StreamData) override;
    bool IsEmpty() override;
    // Holds the aLength bytes from StreamData's position: loads a window onto them. A window that does
    // not lie inside the stream raises Exception "Substream offset is out of range" and keeps the bytes.
    virtual void CopyFrom(TStream& StreamData, int64_t aLength);

private:
    std::unique_ptr<TMemoryStream> fData;
};

// GSUB and GPOS also carry the largest context length of their layout data, set by the exporter after
// writing the table.
class TTableGSUB : public TTableOTBase {
    QM_CLASS(TTableGSUB, TTableOTBase, .LogTagName = u"TTableGSUB")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("GSUB");
    explicit TTableGSUB(const TTag& TheTableTag);
    int32_t MaxContext() const { return fMaxContext; }
    void SetMaxContext(int32_t aValue) { fMaxContext = aValue; }

private:
    int32_t fMaxContext = 0;
};

class TTableGPOS : public TTableOTBase {
    QM_CLASS(TTableGPOS, TTableOTBase, .LogTagName = u"TTableGPOS")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("GPOS");
    explicit TTableGPOS(const TTag& TheTableTag);
    int32_t MaxContext() const { return fMaxContext; }
    void SetMaxContext(int32_t aValue) { fMaxContext = aValue; }

private:
    int32_t fMaxContext = 0;
};

class TTableGDEF : public TTableOTBase {
    QM_CLASS(TTableGDEF, TTableOTBase, .LogTagName = u"TTableGDEF")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("GDEF");
    explicit TTableGDEF(const TTag& TheTableTag);
};

class TTableCFF2 : public TTableOTBase {
    QM_CLASS(TTableCFF2, TTableOTBase, .LogTagName = u"TTableCFF2")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("CFF2");
    explicit TTableCFF2(const TTag& TheTableTag);
};

// The TStreamTable holders: nothing of their own but the tag they accept.
class TTableGlyf : public TStreamTable {
    QM_CLASS(TTableGlyf, TStreamTable, .LogTagName = u"TTableGlyf")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("glyf");
    explicit TTableGlyf(const TTag& TheTableTag);
};

class TTableSTAT : public TStreamTable {
    QM_CLASS(TTableSTAT, TStreamTable, .LogTagName = u"TTableSTAT")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("STAT");
    explicit TTableSTAT(const TTag& TheTableTag);
};

class TTableAvar : public TStreamTable {
    QM_CLASS(TTableAvar, TStreamTable, .LogTagName = u"TTableAvar")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("avar");
    explicit TTableAvar(const TTag& TheTableTag);
};

class TTableFvar : public TStreamTable {
    QM_CLASS(TTableFvar, TStreamTable, .LogTagName = u"TTableFvar")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("fvar");
    explicit TTableFvar(const TTag& TheTableTag);
};

class TTableGvar : public TStreamTable {
    QM_CLASS(TTableGvar, TStreamTable, .LogTagName = u"TTableGvar")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("gvar");
    explicit TTableGvar(const TTag& TheTableTag);
};

class TTableMVAR : public TStreamTable {
    QM_CLASS(TTableMVAR, TStreamTable, .LogTagName = u"TTableMVAR")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("MVAR");
    explicit TTableMVAR(const TTag& TheTableTag);
};

class TTableHVAR : public TStreamTable {
    QM_CLASS(TTableHVAR, TStreamTable, .LogTagName = u"TTableHVAR")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("HVAR");
    explicit TTableHVAR(const TTag& TheTableTag);
};

class TTableVVAR : public TStreamTable {
    QM_CLASS(TTableVVAR, TStreamTable, .LogTagName = u"TTableVVAR")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("VVAR");
    explicit TTableVVAR(const TTag& TheTableTag);
};

class TTableVORG : public TStreamTable {
    QM_CLASS(TTableVORG, TStreamTable, .LogTagName = u"TTableVORG")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("VORG");
    explicit TTableVORG(const TTag& TheTableTag);
};

} // namespace qm
