// The window stream and the guard stream at their bounds: windows inside, at the end of and beyond the
// parent, reads cut at the window's end, the clamped seeks, and the guard's refusals with their texts,
// which leave every position where it was.
#include "rtl/bounded_streams.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();

// "0123456789" in a memory stream.
class TDigits : public TMemoryStream {
public:
    // Writing leaves the position at 10, so it is set back to 0 and a test's first read starts at
    // the digit 0.
    TDigits() {
        WriteBuffer("0123456789", 10);
        SetPosition(0);
    }
};

// A stream of the given size, all zero bytes, that holds no memory: windows far into it without
// allocating gigabytes.
class TZeroStream : public TStream {
public:
    explicit TZeroStream(int64_t aSize) : fSize(aSize) {}
    int64_t Read(void* buffer, int64_t count) override {
        // The inner minimum cuts a read at the end, the outer maximum turns a negative count, or a
        // position already beyond the end, into 0. Without it the cast to size_t would make a huge
        // length out of a negative number.
        const int64_t n = std::max<int64_t>(0, std::min(count, fSize - fPosition));
        std::memset(buffer, 0, static_cast<size_t>(n));
        fPosition += n;
        return n;
    }
    int64_t Write(const void*, int64_t) override { return 0; }
    // Nothing is clamped here: a position may lie beyond the end, and the next Read then gives 0
    // bytes. An offset from the end is added, so a negative one goes back into the stream.
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        fPosition = origin == TSeekOrigin::soBeginning ? offset
                    : origin == TSeekOrigin::soCurrent ? fPosition + offset
                                                       : fSize + offset;
        return fPosition;
    }
    int64_t Size() override { return fSize; }

private:
    int64_t fSize;
    int64_t fPosition = 0;
};

// Makes room for count bytes and then cuts the text to what Read returned, so a short read shows
// up as a shorter text. The count must not be negative, since it becomes the length of the string.
std::string ReadText(TStream& stream, int64_t count) {
    std::string text(static_cast<size_t>(count), '\0');
    const int64_t n = stream.Read(text.data(), count);
    text.resize(static_cast<size_t>(n));
    return text;
}

std::string MessageOf(const Exception& e) {
    return Utf16ToUtf8(e.Message());
}

TEST(SubStream, AWindowMustLieInsideItsParent) {
    struct Case {
        int32_t Offset;
        int32_t Size;
        bool Valid;
    };
    // An empty window may start exactly at the parent's end (10, 0) but not after it (11, 0). With
    // 4 and 7 the window would end at 11, one byte beyond the ten digits.
    const Case cases[] = {
        {0, 10, true}, {3, 7, true},   {10, 0, true},  {0, 0, true},   {11, 0, false},
        {4, 7, false}, {-1, 2, false}, {2, -1, false}, {10, 1, false}, {kInt32Max, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Offset) + " " + std::to_string(c.Size));
        TDigits parent;
        // A position other than 0 or the end, so that a constructor that moved the parent would be
        // noticed below.
        parent.SetPosition(4);
        if (c.Valid) {
            TSubStream window(parent, c.Offset, c.Size);
            EXPECT_EQ(window.Size(), c.Size);
            EXPECT_EQ(window.Position(), 0);
        } else {
            try {
                TSubStream window(parent, c.Offset, c.Size);
                ADD_FAILURE() << "accepted";
            } catch (const EStreamError&) {
                // This handler has to stand before the one for Exception, which would take a
                // stream error as well and hide the difference.
                ADD_FAILURE() << "a stream error instead of the base exception";
            } catch (const Exception& e) {
                EXPECT_EQ(MessageOf(e), "Substream offset is out of range");
            }
        }
        EXPECT_EQ(parent.Position(), 4); // never touched
    }
}

// In 32 bits an offset and a size may add up past the largest offset, where they would wrap to a
// small or negative end; the window is refused instead, even in a parent larger than that.
TEST(SubStream, AWindowEndingBeyondA32BitOffsetIsRefused) {
    // 6 GiB, more than any of the sums below (the largest is 4294967294), so the parent's size
    // cannot be the reason for a refusal.
    TZeroStream parent(int64_t(6) << 30);
    // The ends are computed without wrapping: 2147483638 + 10 is 2147483648, one more than the
    // largest 32-bit offset, and the last pair ends at 2147483649.
    const std::pair<int32_t, int32_t> refused[] = {
        {kInt32Max, 1}, {kInt32Max, kInt32Max}, {kInt32Max - 9, 10}, {1 << 30, (1 << 30) + 1}};
    for (const auto& [offset, size] : refused) {
        EXPECT_THROW({ TSubStream window(parent, offset, size); }, Exception) << offset << " " << size;
    }
    // The largest end that is still accepted: 2147483637 + 10 is exactly 2147483647.
    TSubStream last(parent, kInt32Max - 10, 10);
    // The first byte starts as 1, so finding 0 there afterwards proves that the read filled the
    // buffer.
    char bytes[16] = {1};
    EXPECT_EQ(last.Read(bytes, 16), 10);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(parent.Position(), int64_t(kInt32Max));
}

TEST(SubStream, ReadsStopAtTheWindowsEnd) {
    TDigits parent;
    // The window covers "23456": its position 0 is the parent's position 2.
    TSubStream window(parent, 2, 5);
    EXPECT_EQ(ReadText(window, 3), "234");
    EXPECT_EQ(window.Position(), 3);
    EXPECT_EQ(ReadText(window, 10), "56"); // not "56789"
    EXPECT_EQ(ReadText(window, 1), "");
    EXPECT_EQ(window.Position(), 5);
    // A negative count gives 0 and must not touch the buffer, which is null here.
    EXPECT_EQ(window.Read(nullptr, -3), 0);

    // The window reads at its own position whatever the parent did meanwhile.
    window.Seek(1, TSeekOrigin::soBeginning);
    // Window position 1 is parent position 3, so the read has to move the parent from 9 to 3
    // first. The two bytes then leave it at 5.
    parent.SetPosition(9);
    EXPECT_EQ(ReadText(window, 2), "34");
    EXPECT_EQ(parent.Position(), 5);

    // One byte is left in the window. Read would return that one, while ReadBuffer insists on the
    // full count and throws.
    window.SetPosition(4);
    char two[2];
    EXPECT_THROW(window.ReadBuffer(two, 2), EReadError);

    TSubStream atTheEnd(parent, 10, 0);
    EXPECT_EQ(ReadText(atTheEnd, 4), "");
    EXPECT_EQ(atTheEnd.Size(), 0);
}

TEST(SubStream, ATruncatedParentGivesFewerBytes) {
    TDigits parent;
    TSubStream window(parent, 4, 6);
    // The window was valid when it was made, but now only bytes 4 to 6 of its range exist. The
    // read passes on the parent's short count, and the window advances by those 3 bytes, not by
    // the 6 requested.
    parent.SetSize(7);
    EXPECT_EQ(ReadText(window, 6), "456");
    EXPECT_EQ(window.Position(), 3);
}

TEST(SubStream, WritingIsRefused) {
    TDigits parent;
    TSubStream window(parent, 0, 4);
    try {
        window.Write("x", 1);
        ADD_FAILURE() << "written";
    } catch (const Exception& e) {
        EXPECT_EQ(MessageOf(e), "Substream writing is not supported");
    }
    // Reading all ten digits from the start shows that neither the parent's bytes nor its position
    // changed.
    EXPECT_EQ(ReadText(parent, 10), "0123456789");
}

TEST(SubStream, SeeksAreClampedToTheWindow) {
    struct Case {
        int64_t Start;
        int64_t Offset;
        TSeekOrigin Origin;
        int64_t Expected;
    };
    using O = TSeekOrigin;
    // From the end the window subtracts the offset: with size 6, offset 2 gives 4, while -3 would
    // give 9 and is cut to 6. The extreme offsets would overflow in a plain 64-bit sum or
    // difference (3 + kInt64Max, 6 - kInt64Min), yet they must still land on the correct bound.
    const Case cases[] = {
        {0, 3, O::soBeginning, 3},
        {2, -5, O::soBeginning, 0},
        {0, 9, O::soBeginning, 6},
        {2, 3, O::soCurrent, 5},
        {2, -3, O::soCurrent, 0},
        {5, 4, O::soCurrent, 6},
        {2, 0, O::soEnd, 6},
        {0, 2, O::soEnd, 4},
        {0, -3, O::soEnd, 6},
        {0, 9, O::soEnd, 0},
        {3, kInt64Max, O::soCurrent, 6},
        {3, kInt64Min, O::soCurrent, 0},
        {0, kInt64Min, O::soEnd, 6},
        {0, kInt64Max, O::soEnd, 0},
        {4, 0, O::soCurrent, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Start) + " " + std::to_string(c.Offset) + " " +
                     std::to_string(static_cast<int>(c.Origin)));
        TDigits parent;
        TSubStream window(parent, 3, 6);
        window.Seek(c.Start, TSeekOrigin::soBeginning);
        EXPECT_EQ(window.Seek(c.Offset, c.Origin), c.Expected);
        EXPECT_EQ(window.Position(), c.Expected);
    }
}

TEST(StreamGuard, RefusesWhatGoesBeyondTheEnd) {
    enum class Op { Read, Write, Seek };
    struct Case {
        const char* What;
        int64_t Position;
        Op Operation;
        // The number of bytes for a read or write, the offset for a seek. The origin matters to
        // seeks only.
        int64_t Count;
        TSeekOrigin Origin;
        const char* Refusal; // nullptr: passes
        int64_t PositionAfter;
    };
    using O = TSeekOrigin;
    const char* plain = "Stream index out of bounds";
    // A read may end exactly at the size (6 + 4 = 10), but a write must stop before it: 6 + 3
    // passes and 6 + 4 is refused. Relative seeks are as strict as writes, except that an offset
    // of 0 passes anywhere, even at 12. Their refusal quotes the offset as an unsigned 32-bit
    // number, so -1 appears as 4294967295.
    const Case cases[] = {
        {"read to the end", 6, Op::Read, 4, O::soCurrent, nullptr, 10},
        {"read one byte more", 6, Op::Read, 5, O::soCurrent, plain, 6},
        {"read at the end", 10, Op::Read, 0, O::soCurrent, nullptr, 10},
        {"write before the end", 6, Op::Write, 3, O::soCurrent, nullptr, 9},
        {"write reaching the end", 6, Op::Write, 4, O::soCurrent, plain, 6},
        {"write growing the stream", 9, Op::Write, 5, O::soCurrent, plain, 9},
        {"seek to the end", 2, Op::Seek, 10, O::soBeginning, nullptr, 10},
        {"seek beyond the end", 2, Op::Seek, 11, O::soBeginning, plain, 2},
        {"seek from the end", 2, Op::Seek, -4, O::soEnd, nullptr, 6},
        {"seek from the end by more than the size", 2, Op::Seek, 11, O::soEnd, plain, 2},
        {"relative seek of 0 at the end", 10, Op::Seek, 0, O::soCurrent, nullptr, 10},
        {"relative seek of 0 beyond the end", 12, Op::Seek, 0, O::soCurrent, nullptr, 12},
        {"relative seek before the end", 6, Op::Seek, 3, O::soCurrent, nullptr, 9},
        {"relative seek back", 6, Op::Seek, -6, O::soCurrent, nullptr, 0},
        {"relative seek onto the end", 6, Op::Seek, 4, O::soCurrent, "Stream index out of bounds \"4\"", 6},
        {"relative seek back from beyond", 12, Op::Seek, -1, O::soCurrent,
         "Stream index out of bounds \"4294967295\"", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TDigits stream;
        // Set on the stream itself and not through the guard, which makes the starting position
        // 12, beyond the end, possible.
        stream.SetPosition(c.Position);
        TStreamGuard guard(stream);
        char buffer[16] = "abcdefghijklmno";
        try {
            switch (c.Operation) {
            case Op::Read:
                EXPECT_EQ(guard.Read(buffer, c.Count), c.Count);
                break;
            case Op::Write:
                EXPECT_EQ(guard.Write(buffer, c.Count), c.Count);
                break;
            case Op::Seek:
                EXPECT_EQ(guard.Seek(c.Count, c.Origin), c.PositionAfter);
                break;
            }
            // Reached only when the operation did not throw, so a case that expects a refusal
            // fails here.
            EXPECT_EQ(c.Refusal, nullptr) << "passed";
        } catch (const EStreamGuardException& e) {
            // Stops the test on an unexpected refusal, before the null text is used in the
            // comparison below.
            ASSERT_NE(c.Refusal, nullptr) << MessageOf(e);
            EXPECT_EQ(MessageOf(e), c.Refusal);
        }
        // Checked after a pass and after a refusal alike; the unchanged size also shows that no
        // write made the stream grow.
        EXPECT_EQ(stream.Position(), c.PositionAfter);
        EXPECT_EQ(stream.Size(), 10);
        EXPECT_EQ(guard.Size(), 10);
    }
}

TEST(StreamGuard, PassesReadsAndWritesThrough) {
    TDigits stream;
    TStreamGuard guard(stream);
    guard.SetPosition(2);
    EXPECT_EQ(ReadText(guard, 3), "234");
    // Overwrites the digits 5 and 6, since the guard has no position of its own apart from the
    // stream's: 2 + 3 read + 2 written gives 7.
    guard.WriteBuffer("ab", 2);
    EXPECT_EQ(guard.Position(), 7);
    char rest[4];
    // Three bytes are left. The guard refuses the whole read before any byte is taken, so its own
    // exception arrives instead of the EReadError of a short read, and the position stays at 7.
    EXPECT_THROW(guard.ReadBuffer(rest, 4), EStreamGuardException);
    EXPECT_EQ(guard.Position(), 7);
    stream.SetPosition(0);
    EXPECT_EQ(ReadText(stream, 10), "01234ab789");
}

} // namespace
} // namespace QM_UNITY_ID
