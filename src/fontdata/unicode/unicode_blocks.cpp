/*
 * Parses lines of the form "start..end; name" into a list of code point ranges and answers which
 * range holds a code point. Loading replaces the list and records in fOrdered whether lookups may
 * use binary search. CalculateBlockSizes then walks the character data once and fills the counts,
 * LastChar and HasKnownUnicodeNames, so it needs both the blocks and the names loaded.
 * IsControlOrUnassignedCodePoint builds on those results: it asks the name data where characters
 * are listed singly and LastChar elsewhere.
 */
#include "fontdata/unicode/unicode_blocks.h"

#include "fontdata/records/font_vocabulary.h"
#include "fontdata/unicode/unicode_names.h"
#include "rtl/files.h"
#include "rtl/streams.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"

namespace qm {

TUnicodeBlocks* GlobalUnicodeBlocks = nullptr;

namespace {

// "$" + text as the runtime reads it; 0 when that is no number.
int32_t HexFieldOrZero(std::u16string_view text) {
    return StrToIntDef(u"$" + std::u16string(text), 0);
}

} // namespace

TUnicodeBlock::TUnicodeBlock(std::u16string blockName, int32_t startCode, int32_t endCode, int32_t size)
    : StartCode(startCode), EndCode(endCode), BlockName(std::move(blockName)), Size(size) {}

int32_t TUnicodeBlock::BlockSize() const {
    // Subtracting in 64 bits avoids overflow: 0..0x7FFFFFFF gives 2147483648, which is capped to
    // INT32_MAX, and a reversed range gives 1.
    const int64_t size = static_cast<int64_t>(EndCode) - StartCode + 1;
    return size < 1 ? 1 : static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX));
}

// Entries must arrive in ascending code point order, since LastChar simply takes the latest one.
// Size doubles as the "first entry" test, so it has to be 0 before counting starts.
void TUnicodeBlock::MarkKnownChar(const TUnicodeMapping& entry) {
    if (Size == 0) {
        CharNameFirst = entry.UnicodeName;
    } else {
        CharNameLast = entry.UnicodeName;
    }
    ++Size;
    LastChar = entry.UnicodeValue;
}

void TUnicodeBlock::CalcSizeAndKnown() {
    // The character data lists ideograph and private-use ranges by their first and last entry only.
    if (Size < 3 || StartCode == 0xE000 || StartCode == 0xF0000 || StartCode == 0x100000) {
        // A block 4E00..9FFF listed by just those two entries has Size 2, so its count comes from
        // the range: 0x9FFF - 0x4E00 + 1 = 20992.
        HasKnownUnicodeNames = false;
        // LastChar 0 means no entry was counted; the whole block is then taken as its extent.
        const int64_t last = LastChar > 0 ? LastChar : EndCode;
        CharCount = static_cast<int32_t>(std::clamp<int64_t>(last - StartCode + 1, INT32_MIN, INT32_MAX));
    } else {
        CharCount = Size;
    }
}

// These blocks get their sizes here and stay out of fItems, so neither loading nor
// CalculateBlockSizes alters them.
TUnicodeBlocks::TUnicodeBlocks()
    : fSymbolUnicodeBlockBefore(std::make_unique<TUnicodeBlock>(u"Reserved", 0, 0xEFFF)),
      fSymbolUnicodeBlock(std::make_unique<TUnicodeBlock>(u"Symbol", 0xF000, 0xF0FF, 224)),
      fSymbolUnicodeBlockAfter(std::make_unique<TUnicodeBlock>(u"Reserved", 0xF100, 0xFFFF)),
      fNonUnicodeBlock(std::make_unique<TUnicodeBlock>(u"ANSI character set", 0, 255, 256)),
      fPRCBlock(std::make_unique<TUnicodeBlock>(u"Simplified Chinese", 0, 0xFFFF, 24068)),
      fBig5Block(std::make_unique<TUnicodeBlock>(u"Traditional Chinese", 0, 0xFFFF, 19849)),
      fWansungBlock(std::make_unique<TUnicodeBlock>(u"Korean", 0, 0xFFFF, 17364)),
      fAdobeWestern2UnicodeBlock(std::make_unique<TUnicodeBlock>(u"Adobe Western 2", 0, 244, 245)) {}

TUnicodeBlocks::~TUnicodeBlocks() = default;

void TUnicodeBlocks::LoadFromFile(const std::u16string& fileName) {
    TStringList lines;
    if (FileExists(fileName)) {
        lines.LoadFromFile(fileName);
    }
    // Also reached for a missing file: parsing no lines drops the blocks of an earlier load.
    ParseLines(lines);
}

void TUnicodeBlocks::LoadFromStream(TStream& stream) {
    TStringList lines;
    lines.LoadFromStream(stream);
    ParseLines(lines);
}

void TUnicodeBlocks::ParseLines(const TStringList& lines) {
    fItems.Clear();
    for (int32_t i = 0; i < lines.Count(); ++i) {
        try {
            std::u16string line = lines[i];
            // "0000..007F; Basic Latin" is cut into "0000", "007F" and the remaining name, giving
            // the block 0..127.
            const std::u16string startText = CutFirstToken(line, u"..");
            if (startText.empty() || startText[0] == u'#') {
                continue;
            }
            const int32_t startCode = HexFieldOrZero(startText);
            const int32_t endCode = HexFieldOrZero(TrimLeft(CutFirstToken(line, u";")));
            fItems.Add(std::make_unique<TUnicodeBlock>(Trim(line), startCode, endCode));
        } catch (const Exception&) {
            // A line that does not convert is skipped on its own.
        }
    }
    // Each block must end before the next one starts: 0000..007F then 0080..00FF passes,
    // 0000..00FF then 0080..017F does not. An empty list counts as ordered.
    fOrdered = true;
    for (int32_t i = 0; i < fItems.Count() && fOrdered; ++i) {
        const TUnicodeBlock& block = Items(i);
        fOrdered = block.StartCode <= block.EndCode && (i == 0 || Items(i - 1).EndCode < block.StartCode);
    }
}

const TUnicodeBlock* TUnicodeBlocks::GetUnicodeBlock(int32_t codePoint) const {
    const std::vector<TUnicodeBlock*>& items = fItems.Vector();
    if (!fOrdered) {
        for (const TUnicodeBlock* block : items) {
            if (block->Contains(codePoint)) {
                return block;
            }
        }
        return nullptr;
    }
    int32_t low = 0;
    int32_t high = static_cast<int32_t>(items.size()) - 1;
    while (low <= high) {
        const int32_t middle = low + (high - low) / 2;
        const TUnicodeBlock* block = items[static_cast<size_t>(middle)];
        // With disjoint ascending ranges, a block that ends below the code point rules out
        // everything before it as well.
        if (block->EndCode < codePoint) {
            low = middle + 1;
        } else if (block->StartCode > codePoint) {
            high = middle - 1;
        } else {
            return block;
        }
    }
    return nullptr;
}

const TUnicodeBlock* TUnicodeBlocks::GetUnicodeBlockByValue(int32_t codePoint,
                                                            const TUnicodeBlock* currentBlock,
                                                            bool symbolMode) const {
    // Symbol mode ignores currentBlock and the loaded list; code point 0 yields nullptr although
    // the first fixed block starts at 0.
    if (symbolMode) {
        if (codePoint >= 1 && codePoint <= 0xEFFF) {
            return fSymbolUnicodeBlockBefore.get();
        }
        if (codePoint >= 0xF000 && codePoint <= 0xF0FF) {
            return fSymbolUnicodeBlock.get();
        }
        if (codePoint >= 0xF100 && codePoint <= 0xFFFF) {
            return fSymbolUnicodeBlockAfter.get();
        }
        return nullptr;
    }
    // The hint wins over list order, which matters when ranges overlap, and spares a search while
    // a caller walks neighbouring code points.
    if (currentBlock && currentBlock->Contains(codePoint)) {
        return currentBlock;
    }
    return GetUnicodeBlock(codePoint);
}

void TUnicodeBlocks::CalculateBlockSizes(const TUnicodeNames& names) {
    for (TUnicodeBlock* block : fItems) {
        block->HasKnownUnicodeNames = true;
        block->Size = 0;
    }
    const TUnicodeBlock* current = nullptr;
    for (int32_t i = 0; i < names.Count(); ++i) {
        const TUnicodeMapping& entry = names.Items(i);
        // Controls don't count: in Basic Latin the standard data leaves 95 of 128 characters, from
        // SPACE to TILDE.
        if (entry.IsControl()) {
            continue;
        }
        if (const TUnicodeBlock* block = GetUnicodeBlockByValue(entry.UnicodeValue, current, false)) {
            current = block;
            // Every block found here is one of fItems, which this object owns.
            const_cast<TUnicodeBlock*>(block)->MarkKnownChar(entry);
        }
    }
    // The decision between listed and range blocks needs final counts, hence a second pass.
    for (TUnicodeBlock* block : fItems) {
        block->CalcSizeAndKnown();
    }
}

bool IsControlOrUnassignedCodePoint(int32_t codePoint) {
    return IsControlOrUnassignedCodePoint(codePoint, GlobalUnicodeBlocks, GlobalUnicodeNames);
}

bool IsControlOrUnassignedCodePoint(int32_t codePoint, const TUnicodeBlocks* blocks,
                                    const TUnicodeNames* names) {
    if (blocks == nullptr) {
        return false;
    }
    const TUnicodeBlock* block = blocks->GetUnicodeBlock(codePoint);
    if (block == nullptr) {
        return true;
    }
    if (block->HasKnownUnicodeNames) {
        // Without name data, every code point of such a block is reported as unassigned.
        const TUnicodeMapping* entry = names ? names->GetUnicodeCodePointInfo(codePoint) : nullptr;
        return entry == nullptr || entry->IsControl();
    }
    // LastChar is 0 before counting and in blocks without entries; all code points inside then
    // pass as assigned.
    return block->LastChar > 0 && codePoint > block->LastChar;
}

} // namespace qm
