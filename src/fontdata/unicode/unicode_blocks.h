#pragma once
// TUnicodeBlocks: the process-wide list of Unicode blocks, read once at start-up from a file in the
// layout of Blocks.txt and then completed with counts from the character data (CalculateBlockSizes).
// The add-characters dialog browses by block; the font container asks IsControlOrUnassignedCodePoint
// to tell real characters from unassigned code points.
//
// Blocks stay in file order. Blocks.txt lists them ascending and without overlap; such a list is searched
// by binary search, any other (a hand-edited file) by a scan in list order. Both answer the first block
// in list order that holds the code point. Nothing changes on a lookup, so lookups from any thread are
// safe once loading is done.

#include "rtl/lists.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class TStream;
class TStringList;
class TUnicodeMapping;
class TUnicodeNames;

class TUnicodeBlock {
public:
    TUnicodeBlock() = default;
    TUnicodeBlock(std::u16string blockName, int32_t startCode, int32_t endCode, int32_t size = 0);

    // Names of the first and of the last named character met while counting.
    std::u16string CharNameFirst;
    std::u16string CharNameLast;
    int32_t StartCode = 0;
    int32_t EndCode = 0;
    // The highest code point of the block with an entry in the character data; 0 before counting.
    int32_t LastChar = 0;
    std::u16string BlockName;
    // Non-control entries of the character data in the block.
    int32_t Size = 0;
    // The number of characters to show for the block.
    int32_t CharCount = 0;
    // The block's characters are named one by one in the character data (not a range or private use).
    bool HasKnownUnicodeNames = false;

    // EndCode - StartCode + 1, at least 1.
    int32_t BlockSize() const;
    void MarkKnownChar(const TUnicodeMapping& entry);
    void CalcSizeAndKnown();
    bool Contains(int32_t codePoint) const { return StartCode <= codePoint && codePoint <= EndCode; }
};

class TUnicodeBlocks {
public:
    TUnicodeBlocks();
    TUnicodeBlocks(const TUnicodeBlocks&) = delete;
    TUnicodeBlocks& operator=(const TUnicodeBlocks&) = delete;
    ~TUnicodeBlocks();

    // A missing file leaves the list empty; a file that exists but cannot be read raises.
    void LoadFromFile(const std::u16string& fileName);
    // A byte-order mark selects UTF-8 or UTF-16, otherwise Windows-1252. Malformed lines are skipped.
    void LoadFromStream(TStream& stream);

    int32_t Count() const { return fItems.Count(); }
    const TUnicodeBlock& Items(int32_t index) const { return *fItems.Items(index); }

    // The first block in list order that holds the code point; nullptr when none does.
    const TUnicodeBlock* GetUnicodeBlock(int32_t codePoint) const;
    // In symbol mode one of the three symbol blocks (nullptr outside 1..0xFFFF); otherwise the current
    // block when it holds the code point, else GetUnicodeBlock.
    const TUnicodeBlock* GetUnicodeBlockByValue(int32_t codePoint, const TUnicodeBlock* currentBlock,
                                                bool symbolMode) const;
    // Counts the non-control characters of the character data per block; run once after loading both.
    void CalculateBlockSizes(const TUnicodeNames& names);

    // Fixed blocks, not part of the list.
    const TUnicodeBlock& SymbolUnicodeBlockBefore() const { return *fSymbolUnicodeBlockBefore; }
    const TUnicodeBlock& SymbolUnicodeBlock() const { return *fSymbolUnicodeBlock; }
    const TUnicodeBlock& SymbolUnicodeBlockAfter() const { return *fSymbolUnicodeBlockAfter; }
    const TUnicodeBlock& NonUnicodeBlock() const { return *fNonUnicodeBlock; }
    const TUnicodeBlock& PRCBlock() const { return *fPRCBlock; }
    const TUnicodeBlock& Big5Block() const { return *fBig5Block; }
    const TUnicodeBlock& WansungBlock() const { return *fWansungBlock; }
    const TUnicodeBlock& AdobeWestern2UnicodeBlock() const { return *fAdobeWestern2UnicodeBlock; }

private:
    void ParseLines(const TStringList& lines);

    TObjectList<TUnicodeBlock> fItems;
    // True when the blocks are ascending and do not overlap, so a binary search finds the first match.
    bool fOrdered = true;
    std::unique_ptr<TUnicodeBlock> fSymbolUnicodeBlockBefore;
    std::unique_ptr<TUnicodeBlock> fSymbolUnicodeBlock;
    std::unique_ptr<TUnicodeBlock> fSymbolUnicodeBlockAfter;
    std::unique_ptr<TUnicodeBlock> fNonUnicodeBlock;
    std::unique_ptr<TUnicodeBlock> fPRCBlock;
    std::unique_ptr<TUnicodeBlock> fBig5Block;
    std::unique_ptr<TUnicodeBlock> fWansungBlock;
    std::unique_ptr<TUnicodeBlock> fAdobeWestern2UnicodeBlock;
};

// Set once at start-up by the global font-data module, read afterwards from any thread.
extern TUnicodeBlocks* GlobalUnicodeBlocks;

// True when the code point is not an assigned character other than a control: False without a block
// list, True outside every block; in a block of individually named characters, True without an entry or
// for a control; in a range or private-use block, True above the block's last assigned code point.
bool IsControlOrUnassignedCodePoint(int32_t codePoint);
bool IsControlOrUnassignedCodePoint(int32_t codePoint, const TUnicodeBlocks* blocks,
                                    const TUnicodeNames* names);

} // namespace qm
