#pragma once
// The working form of an OpenType ClassDef table: an ordered set of classes, each a list of glyph ids.
// A class's value is its position; class 0 stands for every glyph that no other class lists. Read from
// either OpenType format, written in whichever of the two is smaller.

#include "foundation/base_object.h"
#include "layout/model/glyph_id_list.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>

namespace qm {

class TStream;

class TOTGlyphClass : public TGlyphIdList {
public:
    ~TOTGlyphClass() override;
    // Replaces the ids by those of the other class.
    void Assign(const TOTGlyphClass& aSource);
    // Ascending.
    void SortClass();

private:
    // The readers and AddRange append runs of ids in one piece.
    friend class TOTClassDef;
};

class TOTGlyphClassList : public TObjectList<TOTGlyphClass> {
public:
    TOTGlyphClassList() : TObjectList<TOTGlyphClass>(true) {}
    ~TOTGlyphClassList() override;
    // Replaces the classes by copies of the other list's.
    void Assign(const TOTGlyphClassList& aSource);
    void SortClasses();
};

class TOTClassDef : public TObjectEx {
    QM_CLASS(TOTClassDef, TObjectEx)
public:
    // Holds one empty class 0.
    TOTClassDef();
    ~TOTClassDef() override;

    // Removes all classes and adds one empty class 0.
    void Clear();
    // Removes all classes.
    void ClearFull();

    int32_t ClassCount() const { return fClasses->Count(); }
    // The ids of a class; a value outside 0 .. ClassCount - 1 raises the list's index error.
    TGlyphIdList& GetClass(int32_t aClassValue);
    const TGlyphIdList& GetClass(int32_t aClassValue) const;
    // The value of the lowest class that lists the glyph (as a 16-bit id), -1 when none does.
    int32_t ClassOf(int32_t aGlyphId) const;

    // Appends empty classes until the class exists; a negative value raises the list's index error.
    void ForceClass(int32_t aClassValue);
    // ForceClass, then appends the id (low 16 bits) without checking for repeats.
    void AddSingle(int32_t aClassValue, int32_t aGlyphId);
    void ForceValue(int32_t aClassValue, int32_t aValue);
    // ForceClass; appends aStart to aEnd when aEnd >= aStart as 16-bit ids, else nothing (the class
    // still exists).
    void AddRange(int32_t aClassValue, int32_t aStart, int32_t aEnd);
    // Appends a class (value: the old class count) with the glyph indexes of the glyph class's members in
    // member order. aGlyphClass must be a TGlyphClass: anything else raises EInvalidCast.
    void AddFromGlyphClass(TObjectEx* aGlyphClass);
    // Moves the first occurrence of the id from one class to the end of another (created as needed).
    void MoveToClass(int32_t aGlyphId, int32_t aOldClassValue, int32_t aNewClassValue);
    void Assign(const TOTClassDef& aSource);

    // Clear, then reads a ClassDef of either format. An unknown format is logged and leaves class 0
    // alone; a truncated body adds nothing; a table that would list more than 65,536 ids raises
    // EOTLFTableReaderException.
    void LoadFromStream(TStream& aStream);
    // Writes format 1 when it is strictly smaller than format 2 or when format 2 cannot hold the classes
    // (runs overlap), otherwise format 2. Sorts every class ascending. A form whose count or span would
    // exceed 65,535, or that would have to store a class value above 65,535, cannot be written; when
    // neither form can, Exception is raised and nothing is written.
    void SaveToStream(TStream& aStream);

    // The two forms, each written whatever its size; false (and nothing written) when the form cannot
    // hold the classes. WriteFormat2 sorts every class ascending.
    bool WriteFormat1(TStream& aStream) const;
    bool WriteFormat2(TStream& aStream);
    // The tables of the two formats, from their format field on (kClassDefFormat1HeadLayout,
    // kClassDefFormat2HeadLayout).
    void ReadFormat1(TStream& aStream);
    void ReadFormat2(TStream& aStream);

private:
    std::unique_ptr<TOTGlyphClassList> fClasses;
};

} // namespace qm
