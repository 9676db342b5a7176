/*
 * Tests of a CRC32 register function and of an undo, redo and repeat history that stores snapshots
 * as streams with a check value. The fixture's document is two byte vectors; an edit opens a
 * group, stores a snapshot and a one-byte key per piece, XORs the piece and closes the group. Undo
 * and redo hand each stored stream to its callback, which first snapshots the present bytes, so
 * the opposite list is filled through the same Add call. The tests cover stored form, damaged
 * data, calls in the wrong state, names, the modified flag and the limits.
 */
#include "foundation/crc32.h"
#include "foundation/undo_history.h"

#include "rtl/exceptions.h"
#include "rtl/streams.h"

#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

const std::u16string kCannotPerform = u"Can't perform this operation.";
const std::u16string kCorrupted = u"CRC32 check: corrupted data encountered!";

// The fixed seed gives the same bytes in each run. The compressible kind draws from 14 characters;
// the other keeps the low byte of each random number, which leaves deflate next to nothing to
// gain.
std::vector<uint8_t> Noise(size_t n, bool compressible, uint32_t seed = 1234) {
    std::mt19937 random(seed);
    std::vector<uint8_t> data(n);
    for (size_t i = 0; i < n; ++i) {
        data[i] = static_cast<uint8_t>(compressible ? "glyph outline "[random() % 14] : random());
    }
    return data;
}

void WriteBytes(TMemoryStream& stream, const std::vector<uint8_t>& bytes) {
    // An empty vector may return a null data pointer, so nothing is written and the stream stays
    // empty.
    if (!bytes.empty()) {
        stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
}

std::vector<uint8_t> StreamBytes(TMemoryStream& stream) {
    return stream.ToBytes();
}

// Appends the pieces (operator+ on literals trips a false -Warray-bounds of g++ 12 at -O2).
std::string Join(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (std::string_view piece : pieces) {
        text.append(piece);
    }
    return text;
}

// A document of two pieces of state, edited the way every caller records: a snapshot per piece before
// the change, a repeat snapshot holding the edit's parameter. The edit XORs a piece with a key.
class UndoHistory : public ::testing::Test {
protected:
    // Builds the callback that puts a piece back. Snapshot comes first, so the bytes about to be
    // replaced become an item of the counterpart group; after the assign they would be lost. The
    // planned failure sits between the two: the counterpart item exists, but the piece keeps its
    // present bytes.
    TOnUndoRedoRepeat Restore(int piece) {
        return [this, piece](TUndoRedoRepeatItem&, TMemoryStream& stream) {
            ++fCalls;
            fOrder.push_back(piece);
            Snapshot(piece);
            if (fFailPiece == piece) {
                throw EAbort(u"restore failed");
            }
            fPieces[piece].assign(stream.Memory(), stream.Memory() + stream.Size());
        };
    }
    // Builds the callback that replays an edit: read the key, snapshot, XOR. During a repeat
    // AddRepeat returns null, so its result is kept for a check and not written to. The inner
    // Repeat call only builds another callback and does not run it.
    TOnUndoRedoRepeat Repeat(int piece) {
        return [this, piece](TUndoRedoRepeatItem&, TMemoryStream& stream) {
            uint8_t key = 0;
            stream.ReadBuffer(&key, 1);
            Snapshot(piece);
            fRepeatStreams.push_back(H().AddRepeat(Repeat(piece)));
            Xor(piece, key);
        };
    }
    // Add returns the stream of the new item, open for writing. This has to run before the piece
    // changes, because the stream must hold the old bytes.
    void Snapshot(int piece) { WriteBytes(*H().Add(Restore(piece)), fPieces[piece]); }
    void Xor(int piece, uint8_t key) {
        for (uint8_t& b : fPieces[piece]) {
            b ^= key;
        }
    }
    // Records one complete group. With the initial sizes, piece 0 stores 100 bytes and its key 1
    // byte; with both pieces the sum is 100 + 1 + 10 + 1 = 112.
    void Edit(const std::u16string& name, uint8_t key, std::initializer_list<int> pieces = {0}) {
        H().UndoBeginUpdate(name);
        for (int piece : pieces) {
            Snapshot(piece);
            H().AddRepeat(Repeat(piece))->WriteBuffer(&key, 1);
            Xor(piece, key);
        }
        H().UndoEndUpdate();
    }
    // Items are numbered in the order they were recorded, so after an edit of pieces 0 and 1, item
    // 1 holds piece 1.
    TUndoRedoRepeatItem& UndoItem(int32_t group, int32_t item) {
        return *H().UndoList().GetUndoRedoRepeatItemListItems(group)->GetUndoRedoRepeatItem(item);
    }

    TztcUndoRedoRepeatStreamer& H() { return *fHistory; }
    // Replaces only the history. The pieces, fOrder and fCalls keep their values, so a test that
    // loops must clear or re-read them itself.
    void Reset() { fHistory = std::make_unique<TztcUndoRedoRepeatStreamer>(); }

    std::unique_ptr<TztcUndoRedoRepeatStreamer> fHistory = std::make_unique<TztcUndoRedoRepeatStreamer>();
    // Both pieces are shorter than 256 bytes and so are stored as written, which lets the size
    // tests count exact bytes.
    std::array<std::vector<uint8_t>, 2> fPieces{std::vector<uint8_t>(100, 7), std::vector<uint8_t>(10, 3)};
    std::vector<int> fOrder;
    // What AddRepeat returned while a repeat was running.
    std::vector<TMemoryStream*> fRepeatStreams;
    int fCalls = 0;
    // The piece whose restore throws; -1 matches no piece.
    int fFailPiece = -1;
};

// Checks both the exception type and its text. An exception of another type is not caught here and
// fails the test in the framework.
void ExpectCannotPerform(const std::function<void()>& call) {
    try {
        call();
        ADD_FAILURE() << "no exception";
    } catch (const EztcUndoRedoRepeatStreamerError& e) {
        EXPECT_EQ(e.Message(), kCannotPerform);
    }
}

} // namespace

TEST(UpdateCRC32, RegisterWithoutFinalInversion) {
    const uint8_t abc[] = {'a', 'b', 'c'};
    // The usual CRC-32 of "abc" is 352441C2. Its complement is CADBBE3D, the register before the
    // final inversion.
    EXPECT_EQ(UpdateCRC32(abc, 3, 0xFFFFFFFFu), 0xCADBBE3Du);
    // With no bytes to process the register comes back as it went in.
    EXPECT_EQ(UpdateCRC32(abc, 0, 0x12345678u), 0x12345678u);
    // Running the register piece by piece gives the same value as at once.
    EXPECT_EQ(UpdateCRC32(abc + 1, 2, UpdateCRC32(abc, 1, 0xFFFFFFFFu)), 0xCADBBE3Du);
}

TEST_F(UndoHistory, StoredFormAndCheckValueBySize) {
    // 255 and 256 lie on either side of the size from which a snapshot is compressed; 0 covers an
    // item without any bytes.
    const size_t sizes[] = {0, 1, 255, 256, 5000};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        TztcUndoRedoRepeatStreamer history;
        const std::vector<uint8_t> written = Noise(size, true);
        std::vector<uint8_t> received;
        history.UndoBeginUpdate(u"Edit");
        WriteBytes(*history.Add([&](TUndoRedoRepeatItem&, TMemoryStream& s) {
            // The callback gets the stream rewound, so it can read from the start without seeking.
            EXPECT_EQ(s.Position(), 0);
            received = StreamBytes(s);
        }),
                   written);
        history.UndoEndUpdate();

        TUndoRedoRepeatItem& item = *history.UndoList().Last()->GetUndoRedoRepeatItem(0);
        const std::vector<uint8_t> stored = StreamBytes(item.UndoRedoRepeatMemoryStream());
        EXPECT_EQ(item.IsCompressed(), size >= 256);
        if (size < 256) {
            EXPECT_EQ(stored, written);
        } else {
            ASSERT_GT(stored.size(), 6u);
            // The compressed form begins with the original size in four little-endian bytes: 5000
            // is 1388 in hex, stored as 88 13 00 00. The zlib stream starts at offset 4.
            EXPECT_EQ(stored[0] | stored[1] << 8 | stored[2] << 16 | stored[3] << 24, static_cast<int>(size));
            EXPECT_EQ(stored[4], 0x78);
            EXPECT_EQ(stored[5], 0x01);
        }
        // The check value covers the bytes as stored, after compression, so damage can be found
        // before anything is inflated.
        EXPECT_EQ(item.CheckValue(),
                  UpdateCRC32(stored.data(), static_cast<uint32_t>(stored.size()), 0xFFFFFFFFu));
        if (size == 0) {
            // No byte has passed through the register, so it still holds its starting value.
            EXPECT_EQ(item.CheckValue(), 0xFFFFFFFFu);
        }
        // Size counts stored bytes, not original ones. This group has no repeat item, so the one
        // stream is the whole sum.
        EXPECT_EQ(history.Size(), static_cast<int32_t>(stored.size()));

        history.PerformUndo();
        EXPECT_EQ(received, written);
    }
}

// Debian's Python judges the stored form and the check value: zlib.decompress gives the content back
// from a zlib stream marked as written at the fastest level (78 01), and zlib.crc32 gives the check.
TEST_F(UndoHistory, StoredBytesInflateWithPythonZlib) {
    // mkdtemp overwrites the X characters in place, so it needs a writable string, and the
    // directory name is valid only after the call.
    std::string pattern = Join({QM_TEST_BINARY_DIR, "/undo-XXXXXX"});
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string dir = pattern;
    // The 200 bytes stay raw. The 100000 random bytes hardly shrink but still take the zlib form,
    // since the size alone decides. 3 << 19 is 1572864 bytes, one and a half MiB.
    const std::vector<uint8_t> contents[] = {
        Noise(200, false), std::vector<uint8_t>(300, 0), Noise(100000, false),
        Noise(3 << 19, true), // more than one 1 MiB piece
    };
    for (const std::vector<uint8_t>& content : contents) {
        SCOPED_TRACE(content.size());
        TztcUndoRedoRepeatStreamer history;
        history.UndoBeginUpdate(u"Edit");
        // An empty callback will do, because this group is recorded and inspected but not undone.
        WriteBytes(*history.Add({}), content);
        history.UndoEndUpdate();
        TUndoRedoRepeatItem& item = *history.UndoList().Last()->GetUndoRedoRepeatItem(0);
        const std::vector<uint8_t> stored = StreamBytes(item.UndoRedoRepeatMemoryStream());

        const std::string dataFile = Join({dir, "/data.bin"});
        const std::string storedFile = Join({dir, "/stored.bin"});
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before Python opens it.
        std::ofstream(dataFile, std::ios::binary)
            .write(reinterpret_cast<const char*>(content.data()),
                   static_cast<std::streamsize>(content.size()));
        std::ofstream(storedFile, std::ios::binary)
            .write(reinterpret_cast<const char*>(stored.data()), static_cast<std::streamsize>(stored.size()));
        // Prints the form and the check. zlib.crc32 inverts its result at the end, and the XOR
        // with FFFFFFFF takes that back, so the number can be compared with the plain register
        // value.
        const std::string output = qm::testing::RunPythonScript(
            "import sys, zlib\n"
            "d = open(sys.argv[1], 'rb').read(); s = open(sys.argv[2], 'rb').read()\n"
            "z = int.from_bytes(s[:4], 'little') == len(d) and s[4:6] == b'\\x78\\x01' and "
            "zlib.decompress(s[4:]) == d\n"
            "print('raw' if s == d else 'zlib' if z else 'bad', zlib.crc32(s) ^ 0xFFFFFFFF)",
            {dataFile, storedFile});
        char form[8] = {};
        unsigned long check = 0;
        // The width 7 leaves room for the terminator in form. Output that is not a word and a
        // number gives another field count and stops the test here.
        const int fields = std::sscanf(output.c_str(), "%7s %lu", form, &check);
        ASSERT_EQ(fields, 2);
        EXPECT_STREQ(form, content.size() < 256 ? "raw" : "zlib");
        EXPECT_EQ(item.CheckValue(), check);
    }
    std::filesystem::remove_all(dir);
}

TEST_F(UndoHistory, TenMiBStateThroughUndoRedoAndRepeat) {
    // Half the state compresses well and half does not, 5 MiB each, so one snapshot goes through
    // both kinds of data.
    std::vector<uint8_t> original = Noise(5 << 20, true);
    const std::vector<uint8_t> random = Noise(5 << 20, false, 99);
    original.insert(original.end(), random.begin(), random.end());
    fPieces[0] = original;
    Edit(u"Invert", 0x5A);
    const std::vector<uint8_t> edited = fPieces[0];
    ASSERT_FALSE(edited == original);

    // XOR twice gives the original back.
    H().PerformRepeat();
    EXPECT_TRUE(fPieces[0] == original);
    // The repeat recorded a group of its own beside that of the edit, so it can be undone
    // separately.
    EXPECT_EQ(H().UndoCount(), 2);
    EXPECT_EQ(fRepeatStreams, std::vector<TMemoryStream*>{nullptr}); // a repeat records no repeat

    H().PerformUndo();
    EXPECT_TRUE(fPieces[0] == edited);
    EXPECT_FALSE(H().CanRepeat()); // an undo empties the repeat group
    H().PerformUndo();
    EXPECT_TRUE(fPieces[0] == original);
    H().PerformRedo();
    EXPECT_TRUE(fPieces[0] == edited);
    // One undo and one redo group are left, each with a 10 MiB snapshot, and the repeat group is
    // empty. Stored raw they would take exactly the 20 MiB used as the bound.
    EXPECT_LT(H().Size(), 2 * (10 << 20)); // the compressible half is stored compressed
}

TEST_F(UndoHistory, FlippedStoredByteRaisesAndCallsNothingOfThatItem) {
    fPieces[0] = Noise(1000, true); // stored compressed
    struct Case {
        int32_t item;
        size_t offset;
    };
    // Item 1 is ten raw bytes, hit at its first and last one. Item 0 is compressed: offsets 0 and
    // 3 lie in the size field, 4 in the zlib header and 30 in the data behind it.
    const Case cases[] = {{1, 0}, {1, 9}, {0, 0}, {0, 3}, {0, 4}, {0, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "item " << c.item << " offset " << c.offset);
        Reset();
        // The pieces carry over from the previous round, so the expected contents are taken anew
        // each time.
        const auto before = fPieces;
        Edit(u"Invert", 0x33, {0, 1});
        const auto after = fPieces;
        TMemoryStream& stored = UndoItem(0, c.item).UndoRedoRepeatMemoryStream();
        ASSERT_LT(static_cast<int64_t>(c.offset), stored.Size());
        // Flipping one bit keeps the length the same, so the check value has to reveal it; a CRC
        // changes with any single-bit error.
        stored.Memory()[c.offset] ^= 0x01;
        fCalls = 0;
        fOrder.clear();

        try {
            H().PerformUndo();
            ADD_FAILURE() << "no exception";
        } catch (const EztcUndoRedoRepeatStreamerError& e) {
            EXPECT_EQ(e.Message(), kCorrupted);
        }
        EXPECT_EQ(H().UndoRedoRepeatState(), TUndoRedoRepeatState::urrsNone);
        // The group that failed stays in the undo list, and what was recorded before the failure
        // stands as a redo group.
        EXPECT_EQ(H().UndoCount(), 1);
        ASSERT_EQ(H().RedoCount(), 1);
        // Item 1 is restored first; a damaged item 0 stops after it.
        EXPECT_EQ(fOrder, c.item == 1 ? std::vector<int>{} : std::vector<int>{1});
        EXPECT_EQ(fPieces[0], after[0]);
        EXPECT_EQ(fPieces[1], c.item == 1 ? after[1] : before[1]);

        // The partial counterpart is finalized and passes its check.
        H().PerformRedo();
        // If item 1 was damaged, nothing had been undone and the redo has nothing to restore. If
        // item 0 was, the redo brings piece 1 back to its edited bytes. Both ways end in the state
        // after the edit.
        EXPECT_EQ(fPieces, after);
    }
}

TEST_F(UndoHistory, FailingRestoreLeavesFinalizedCounterpart) {
    Edit(u"Invert", 0x11, {0, 1});
    // Piece 0 was recorded first and is restored last, so the failure comes when piece 1 is
    // already back. The EAbort reaches the caller with its own type.
    fFailPiece = 0;
    EXPECT_THROW(H().PerformUndo(), EAbort);
    EXPECT_EQ(H().UndoRedoRepeatState(), TUndoRedoRepeatState::urrsNone);
    EXPECT_EQ(H().UndoCount(), 1);
    ASSERT_EQ(H().RedoCount(), 1);
    const TUndoRedoRepeatItemList& counterpart = *H().RedoList().Last();
    EXPECT_EQ(counterpart.UndoRedoRepeatNameUI(), u"Invert");
    ASSERT_EQ(counterpart.Count(), 2); // both procedures recorded before the second one failed
    EXPECT_TRUE(counterpart.GetUndoRedoRepeatItem(0)->IsFinalized());
    EXPECT_TRUE(counterpart.GetUndoRedoRepeatItem(1)->IsFinalized());
}

TEST_F(UndoHistory, WrongStateRaisesAndChangesNothing) {
    // With no group open there is nothing to add to and nothing to close, so all three calls
    // raise.
    ExpectCannotPerform([&] { H().Add({}); });
    ExpectCannotPerform([&] { H().AddRepeat({}); });
    ExpectCannotPerform([&] { H().UndoEndUpdate(); });
    Edit(u"A", 1);

    H().UndoBeginUpdate(u"B");
    // Groups do not nest: a second begin raises and leaves the open group B as it is.
    ExpectCannotPerform([&] { H().UndoBeginUpdate(u"C"); });
    ExpectCannotPerform([&] { H().Clear(); });
    // While a group is open nothing can be undone, and the current names are empty.
    EXPECT_FALSE(H().CanUndo());
    EXPECT_EQ(H().GetCurrentUndoName(), u"");
    H().PerformUndo();
    // PerformUndo returned quietly instead of raising. The open group is already in the list, so A
    // and B make two.
    EXPECT_EQ(H().UndoCount(), 2);
    H().UndoEndUpdate();
    EXPECT_EQ(H().UndoRedoRepeatState(), TUndoRedoRepeatState::urrsNone);
    EXPECT_EQ(H().GetCurrentUndoName(), u"B");

    // During an undo the repeat group cannot be added to, and a nested undo does nothing.
    TztcUndoRedoRepeatStreamer history;
    bool raised = false;
    TUndoRedoRepeatState seen = TUndoRedoRepeatState::urrsNone;
    history.UndoBeginUpdate(u"X");
    // This callback runs inside PerformUndo. It catches the error itself, so the undo goes on to
    // its normal end, and the findings are checked afterwards.
    history.Add([&](TUndoRedoRepeatItem&, TMemoryStream&) {
        seen = history.UndoRedoRepeatState();
        history.PerformUndo();
        try {
            history.AddRepeat({});
        } catch (const EztcUndoRedoRepeatStreamerError&) {
            raised = true;
        }
    });
    history.UndoEndUpdate();
    history.PerformUndo();
    EXPECT_EQ(seen, TUndoRedoRepeatState::urrsUndo);
    EXPECT_TRUE(raised);
    EXPECT_EQ(history.UndoCount(), 0);
    // The callback recorded nothing, yet the undone group still has its counterpart in the redo
    // list. The nested undo added none.
    EXPECT_EQ(history.RedoCount(), 1);
}

TEST_F(UndoHistory, GroupRestoresLastRecordedFirst) {
    const auto before = fPieces;
    Edit(u"Both", 0x44, {0, 1});
    H().PerformUndo();
    // Reverse order matters when a later snapshot was taken on top of an earlier change: the state
    // has to be unwound from the newest back to the oldest.
    EXPECT_EQ(fOrder, (std::vector<int>{1, 0}));
    EXPECT_EQ(fPieces, before);
}

TEST_F(UndoHistory, NamesFollowTheGroupsBetweenLists) {
    Edit(u"A", 1);
    Edit(u"B", 2);
    Edit(u"C", 3);
    // Index 0 is the newest group, so with A, B and C recorded, C is 0 and A is 2. An index
    // outside the list gives an empty name instead of raising.
    EXPECT_EQ(H().GetUndoName(0), u"C");
    EXPECT_EQ(H().UndoNames(2), u"A");
    EXPECT_EQ(H().GetUndoName(-1), u"");
    EXPECT_EQ(H().GetUndoName(H().UndoCount()), u"");
    EXPECT_EQ(H().GetCurrentRepeatName(), u"C");

    H().PerformUndo();
    EXPECT_EQ(H().GetRedoName(0), u"C");
    EXPECT_EQ(H().GetCurrentRedoName(), u"C");
    EXPECT_EQ(H().GetCurrentUndoName(), u"B");
    EXPECT_FALSE(H().CanRepeat());
    EXPECT_EQ(H().GetCurrentRepeatName(), u"");
    H().PerformUndo();
    // In the redo list index 0 is the group the next redo takes. B was undone last and comes
    // first; C lies behind it.
    EXPECT_EQ(H().RedoNames(0), u"B");
    EXPECT_EQ(H().RedoNames(1), u"C");

    H().PerformRedo();
    EXPECT_EQ(H().GetUndoName(0), u"B");
    EXPECT_EQ(H().GetRedoName(0), u"C");
    // Redo moves groups between the lists but does not refill the repeat group that the undo
    // emptied.
    EXPECT_EQ(H().RepeatItem().Count(), 0);

    // A new recording drops the redo list.
    Edit(u"D", 4);
    EXPECT_EQ(H().RedoCount(), 0);
    EXPECT_EQ(H().GetUndoName(0), u"D");
}

TEST_F(UndoHistory, RepeatKeepsItsGroupAndTheRedoList) {
    const auto before = fPieces;
    Edit(u"Invert", 0x0F);
    H().PerformRepeat();
    H().PerformRepeat();
    EXPECT_EQ(H().UndoCount(), 3);
    EXPECT_EQ(H().GetUndoName(0), u"Invert");
    // Each repeat added an undo group under the same name, but the repeat group still holds the
    // one key from the edit, so it can be run again.
    EXPECT_EQ(H().RepeatItem().Count(), 1);
    EXPECT_EQ(H().RedoCount(), 0);
    H().PerformUndo();
    H().PerformUndo();
    H().PerformUndo();
    EXPECT_EQ(fPieces, before);
    EXPECT_FALSE(H().CanUndo());
    H().PerformUndo(); // an empty undo list: nothing happens
    // The extra undo moved nothing: the edit and its two repeats are the three groups waiting for
    // redo.
    EXPECT_EQ(H().RedoCount(), 3);
}

TEST_F(UndoHistory, ModifiedFollowsTheSavedState) {
    // R record, S save, U undo, D redo, C clear.
    struct Case {
        const char* steps;
        bool modified;
    };
    // In RSUR the depth equals the saved one, but the content is another edit, so it counts as
    // modified. In RSURU the saved state was lost when the second recording dropped the redo list,
    // so going back to the start does not reach it. RC shows that clearing the history does not
    // count as saving.
    const Case cases[] = {
        {"", false},     {"R", true},        {"RSUD", false}, {"RSUR", true}, {"SRU", false},
        {"RSURU", true}, {"RRSUUDD", false}, {"RC", true},    {"RCS", false}, {"RRSUUR", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        // Each case starts with a fresh history, since the saved position must not carry over from
        // the case before.
        Reset();
        for (const char* step = c.steps; *step != 0; ++step) {
            switch (*step) {
            case 'R':
                Edit(u"Edit", 1);
                break;
            case 'S':
                H().ClearModifiedProperty();
                break;
            case 'U':
                H().PerformUndo();
                break;
            case 'D':
                H().PerformRedo();
                break;
            case 'C':
                H().Clear();
                break;
            }
        }
        EXPECT_EQ(H().Modified(), c.modified);
    }
}

TEST_F(UndoHistory, MaxCountDropsOldestAndKeepsSavedState) {
    H().SetMaxCount(3);
    Edit(u"A", 1);
    Edit(u"B", 2);
    Edit(u"C", 3);
    H().ClearModifiedProperty();
    EXPECT_FALSE(H().Modified());
    Edit(u"D", 4);
    EXPECT_EQ(H().UndoCount(), 3);
    // D pushed out A, so the list from the newest is D, C, B.
    EXPECT_EQ(H().GetUndoName(2), u"B");
    EXPECT_TRUE(H().Modified());
    H().PerformUndo();
    // At the save the list held three groups, and now it holds B and C. The saved state is found
    // again although the number of groups differs, so dropping old groups must move the saved
    // position along.
    EXPECT_FALSE(H().Modified());

    H().SetMaxCount(1); // applied at once
    EXPECT_EQ(H().UndoCount(), 1);
    EXPECT_EQ(H().RedoCount(), 1); // the redo list has no count limit
    // Dropping B leaves C, the group on top when the state was saved, so the document still counts
    // as unmodified.
    EXPECT_FALSE(H().Modified());
}

TEST_F(UndoHistory, MaxCountOfZeroOrLessMeansNoLimit) {
    for (int32_t unlimited : {0, -1, std::numeric_limits<int32_t>::min()}) {
        H().Clear();
        // A real limit goes first: three edits leave two groups. Five more without a limit then
        // make 2 + 5 = 7. Equal names do not merge here, because group undo is not switched on.
        H().SetMaxCount(2);
        for (int i = 0; i < 3; ++i) {
            Edit(u"E", static_cast<uint8_t>(i + 1));
        }
        ASSERT_EQ(H().UndoCount(), 2);
        H().SetMaxCount(unlimited);
        // The value is returned as it was set, not turned into a common mark for no limit.
        EXPECT_EQ(H().MaxCount(), unlimited);
        for (int i = 0; i < 5; ++i) {
            Edit(u"F", static_cast<uint8_t>(i + 1));
        }
        EXPECT_EQ(H().UndoCount(), 7) << "limit " << unlimited;
        H().PerformUndo();
        EXPECT_EQ(H().UndoCount(), 6);
        EXPECT_EQ(H().RedoCount(), 1);
    }
}

TEST_F(UndoHistory, MaxSizeDropsOldestUndoThenFarthestRedo) {
    // Snapshots under 256 bytes are stored as written: each edit stores 100 bytes, plus 1 repeat byte.
    Edit(u"A", 1);
    Edit(u"B", 2);
    Edit(u"C", 3);
    // Three snapshots of 100 bytes and one key: the repeat group holds just the latest edit, so 3
    // * 100 + 1 = 301.
    EXPECT_EQ(H().Size(), 301);
    H().SetMaxSize(250);
    EXPECT_EQ(H().UndoCount(), 2);
    EXPECT_EQ(H().GetUndoName(1), u"B");
    // Removing A takes 100 bytes off, and 201 fits under 250, so B may stay.
    EXPECT_EQ(H().Size(), 201);

    H().PerformUndo();
    H().PerformUndo();
    // Both snapshots now lie in the redo list. The key byte is gone because undo emptied the
    // repeat group.
    EXPECT_EQ(H().Size(), 200);
    H().SetMaxSize(150);
    // The undo list is empty, so the redo list has to give way. C, the farther one, is dropped,
    // and the 100 bytes of B fit under 150.
    ASSERT_EQ(H().RedoCount(), 1);
    EXPECT_EQ(H().GetRedoName(0), u"B");

    // A limit set while a group is open waits for the group's end: the open group must stay.
    H().UndoBeginUpdate(u"Big");
    Snapshot(0);
    H().SetMaxSize(50);
    // The open group now holds 100 + 10 bytes, more than the limit of 50, and still stays until it
    // is closed.
    Snapshot(1);
    EXPECT_EQ(H().UndoCount(), 1);
    H().UndoEndUpdate();
    EXPECT_EQ(H().UndoCount(), 0);
    EXPECT_EQ(H().RedoCount(), 0);
    // The oversized group itself was dropped at its end. The change can no longer be undone, but
    // it was made, so the document stays modified.
    EXPECT_TRUE(H().Modified());
}

TEST_F(UndoHistory, GroupUndoMergesSameNameAndKeepsStoredItems) {
    H().SetAllowGroupUndo(true);
    const auto before = fPieces;
    Edit(u"Move", 1, {0});
    const uint32_t firstCheck = UndoItem(0, 0).CheckValue();
    Edit(u"Move", 2, {1});
    // The second edit has the same name as the group before it, so its item joins that group
    // instead of opening a new one.
    ASSERT_EQ(H().UndoCount(), 1);
    EXPECT_EQ(H().UndoList().Last()->Count(), 2);
    // Merging appends and leaves the first item's stored bytes alone, so its check value is
    // unchanged.
    EXPECT_EQ(UndoItem(0, 0).CheckValue(), firstCheck);
    EXPECT_EQ(H().GetCurrentRepeatName(), u"Move");

    Edit(u"Other", 3, {0});
    EXPECT_EQ(H().UndoCount(), 2);
    H().PerformUndo();
    H().PerformUndo();
    // The first undo restores piece 0 from Other. The second takes the merged group in reverse,
    // piece 1 and then piece 0.
    EXPECT_EQ(fOrder, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(fPieces, before);
}

} // namespace QM_UNITY_ID
