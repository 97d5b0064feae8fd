// Vertex buffers through their built-ins: the validating writers' element
// search and warnings, the values they store, growth, submits split into
// pieces the batch takes, frozen buffers drawn from (and made again for)
// their GL buffer, and the fast writers ignoring every call that would
// write outside a live building buffer.
#include <cstring>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/Buffer_Vertex.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RefKind.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/VertexFormat.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/CaptureConsole.h"
#include "tests/unit/gl/GLTestContext.h"
#include "tests/unit/values/ValuesTestSupport.h"

namespace vertex_buffer_test {

// Makes the reference straight from the number without asking whether such a buffer exists, so
// tests can also name ids like 77 or 99 that were never created.
RValue Buffer(int32_t id) { return Ref(REFKIND_VERTEX_BUFFER, id); }

// Fixture for tests that work only through the built-ins. The built-in table, the formats and the
// buffers are global state, so both ends of a test clear them, and a test may swap the writers or
// leave buffers behind without touching the next one. The helpers build on one another: Filled
// uses Create, Begin and Vertex, and all vertices they write use the one format made in SetUp.
class VertexBufferTest : public gltest::GLTest {
protected:
    void SetUp() override {
        // The table is emptied before anything registers, and the registrations come before the
        // first CallBuiltinNamed, which looks the built-ins up by name.
        Builtin_FreeTable();
        VertexFormat_RegisterBuiltins();
        VertexBuffer_RegisterFunctions();
        VertexFormat_Reset();
        gltest::ShowWholeWindow();
        // position 2D, colour, texture coordinate: 20 bytes.
        CallBuiltinNamed("vertex_format_begin", {});
        // The order of these three calls fixes the layout that the tests read by hand: two
        // position floats at byte 0, the colour word at 8 and two texture floats at 12. Reordering
        // them would break every offset below.
        CallBuiltinNamed("vertex_format_add_position", {});
        CallBuiltinNamed("vertex_format_add_colour", {});
        CallBuiltinNamed("vertex_format_add_texcoord", {});
        format = CallBuiltinNamed("vertex_format_end", {});
    }
    void TearDown() override {
        // Buffers go first, while the formats they were built with and the GL test context are
        // still there; the base class's TearDown runs last.
        VertexBuffer_DeleteAll();
        VertexFormat_Reset();
        Builtin_FreeTable();
        errors.Reset();
        gltest::GLTest::TearDown();
    }
    // Gives back the bare index rather than the reference, since tests need it both for Buffer(id)
    // and for looking into the object with VertexBuffer_Get.
    int32_t Create() {
        RValue b = CallBuiltinNamed("vertex_create_buffer", {});
        return RValue_RefIndexOf(&b);
    }
    // Starts the buffer over from its first byte, in the fixture's format. A frozen buffer refuses
    // it with an error.
    void Begin(int32_t id) { CallBuiltinNamed("vertex_begin", {Buffer(id), format}); }
    // One whole vertex at (x, y) in a colour, written in format order.
    void Vertex(int32_t id, double x, double y, double colour = 0xFFFFFF) {
        // The texture coordinate comes last and completes the vertex. Colours have red in the low
        // byte, so 0x0000FF is red and 0xFF0000 blue; the alpha of 1 becomes 0xFF in the top byte
        // of the stored word.
        CallBuiltinNamed("vertex_position", {Buffer(id), Real(x), Real(y)});
        CallBuiltinNamed("vertex_colour", {Buffer(id), Real(colour), Real(1)});
        CallBuiltinNamed("vertex_texcoord", {Buffer(id), Real(0), Real(0)});
    }
    // A finished buffer of n vertices forming triangles over the window.
    int32_t Filled(int n, double colour = 0xFFFFFF) {
        const int32_t id = Create();
        Begin(id);
        // The three corners cover the upper left half of the 64 by 48 window, so pixel (4, 4) lies
        // inside the triangle and (60, 44) outside it. Corners repeat every three vertices; with n
        // = 10 the last vertex merely starts a fourth triangle.
        const double corners[3][2] = {{0, 0}, {64, 0}, {0, 48}};
        for (int i = 0; i < n; ++i) Vertex(id, corners[i % 3][0], corners[i % 3][1], colour);
        CallBuiltinNamed("vertex_end", {Buffer(id)});
        return id;
    }
    // The offset counts bytes from the start of the block and must lie inside it, and the id must
    // name a live buffer. The block is looked up at each call because growth can replace it, and
    // memcpy avoids reading bytes through a wrongly typed pointer.
    uint32_t WordAt(int32_t id, uint32_t offset) {
        uint32_t word;
        std::memcpy(&word, VertexBuffer_Get(id)->data + offset, 4);
        return word;
    }
    RValue format;
    ErrorCapture errors;
};

// Writing the texture coordinate first makes the search pass two elements that are still
// unwritten, position and colour, and each gives one warning.
TEST_F(VertexBufferTest, ElementsOutOfOrderWarnOncePerEarlierElement) {
    const int32_t id = Create();
    Begin(id);
    RunnerConsoleCapture log;
    CallBuiltinNamed("vertex_texcoord", {Buffer(id), Real(0.5), Real(0.25)});
    const std::string warning = "warning - vertex_texcoord - vertex buffer is being filled out of order, should be "
                                "filled in same order as format declaration\n";
    EXPECT_EQ(log.text, warning + warning);
    // Filling the gaps afterwards is silent: position is the first element, and when colour is
    // written the only element before it is already there. With all three written the vertex
    // counts, whatever their order was.
    CallBuiltinNamed("vertex_position", {Buffer(id), Real(1), Real(2)});
    CallBuiltinNamed("vertex_colour", {Buffer(id), Real(0x112233), Real(1)});
    EXPECT_EQ(log.text, warning + warning);
    RValue count = CallBuiltinNamed("vertex_get_number", {Buffer(id)});
    EXPECT_EQ(count.real, 1);
    float uv[2];
    // Although written first, the pair lies at byte 12, where the format puts it. 0.5 and 0.25 are
    // exact as floats, so comparing for equality works.
    std::memcpy(uv, VertexBuffer_Get(id)->data + 12, sizeof uv);
    EXPECT_EQ(uv[0], 0.5f);
    EXPECT_EQ(uv[1], 0.25f);
    EXPECT_FALSE(errors.Reported());
}

TEST_F(VertexBufferTest, WritersStoreTheirValuesAsTheFormatSays) {
    // Alpha is clamped to 0..1 and scaled to a byte with the fraction cut off: 1.5 gives 0xFF,
    // -0.2 gives 0 and 0.5 gives 127.5, stored as 0x7F. vertex_argb takes red and blue the other
    // way round, so 0x11223344 is stored as 0x11443322; that row's alpha is unused.
    struct Case {
        const char* name;
        double value, alpha;
        uint32_t stored;
    } cases[] = {
        {"vertex_colour", 0x0A0B0C, 1.5, 0xFF0A0B0C},
        {"vertex_colour", 0x0A0B0C, -0.2, 0x000A0B0C},
        {"vertex_colour", 0x0A0B0C, 0.5, 0x7F0A0B0C},
        {"vertex_argb", 0x11223344, 0, 0x11443322},
    };
    const int32_t id = Create();
    for (const Case& c : cases) {
        // Beginning again without an end rewinds the buffer, so the colour under test is at byte 8
        // in each round.
        Begin(id);
        CallBuiltinNamed("vertex_position", {Buffer(id), Real(0), Real(0)});
        if (std::string(c.name) == "vertex_argb") CallBuiltinNamed(c.name, {Buffer(id), Real(c.value)});
        else CallBuiltinNamed(c.name, {Buffer(id), Real(c.value), Real(c.alpha)});
        EXPECT_EQ(WordAt(id, 8), c.stored) << c.name << " " << c.alpha;
        // The word was read before the vertex was complete, as values go into the block at once.
        // This write completes the vertex, so the next begin does not meet a half-written one.
        CallBuiltinNamed("vertex_texcoord", {Buffer(id), Real(0), Real(0)});
    }
    EXPECT_FALSE(errors.Reported());
}

TEST_F(VertexBufferTest, MisuseIsReportedAndChangesNothing) {
    const int32_t id = Create();
    // A number that stands for no texture, for the submit further down. The other submits pass -1
    // to draw without one.
    RValue texture = Real(12345);
    // These rows share one buffer that exists but has not been begun, while 77 names none. The
    // rows must leave it as it was, since the ones after them and the sequence below go on using
    // it.
    struct Case {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    } cases[] = {
        {"vertex_position", {Buffer(id), Real(0), Real(0)}, "VERTEX BUILDER: Must use vertex_begin() before writing to buffer"},
        {"vertex_position", {Buffer(id), Real(0)}, "VERTEX BUILDER: Illegal argument count"},
        {"vertex_position", {Buffer(77), Real(0), Real(0)}, "VERTEX BUILDER: Illegal vertex buffer specified."},
        {"vertex_submit", {Buffer(id), Real(4), Real(-1)}, "vertex_submit: Must finish with vertex_end() before submitting."},
        {"vertex_submit", {Buffer(77), Real(4), Real(-1)}, "vertex_submit: Illegal vertex buffer specified."},
        {"vertex_delete_buffer", {Buffer(77)}, "vertex_delete_buffer: Invalid vertex buffer specified"},
        {"vertex_get_number", {Buffer(77)}, "vertex_get_number: specified vertex buffer doesn't exists"},
        {"vertex_get_buffer_size", {Buffer(77)}, "Vertex Buffer index is out of range"},
        {"vertex_begin", {Buffer(id), Real(3)}, "Illegal vertex format specified"},
        {"vertex_create_buffer", {Real(1)}, "vertex_create_buffer: Illegal argument count"},
    };
    for (Case& c : cases) {
        RValue result = CallBuiltinNamed(c.name, c.args);
        EXPECT_EQ(errors.Take(), c.message) << c.name;
        RValue_Free(&result);
    }
    // From here on the calls build on each other: the buffer goes from half a vertex to a complete
    // one, then to finished and to frozen, and the messages expected depend on that state.
    Begin(id);
    CallBuiltinNamed("vertex_position", {Buffer(id), Real(0), Real(0)});
    // The format has a single position and it is taken, while colour and texture coordinate are
    // still open, so the search finds no place for this one.
    CallBuiltinNamed("vertex_position", {Buffer(id), Real(0), Real(0)});
    // (the reporter's text ends with two line ends, which the capture drops)
    EXPECT_EQ(errors.Take(), "VERTEX BUILDER: element already written, must write the whole vertex first");
    CallBuiltinNamed("vertex_normal", {Buffer(id), Real(0), Real(0), Real(1)});
    EXPECT_EQ(errors.Take(), "VERTEX BUILDER: Vertex format does not contain selected type.");
    // The refused end leaves the buffer in its building state, which is why the freeze after it is
    // refused as well.
    CallBuiltinNamed("vertex_end", {Buffer(id)});
    EXPECT_EQ(errors.Take(), "Must finish writing vertex before end.");
    CallBuiltinNamed("vertex_freeze", {Buffer(id)});
    EXPECT_EQ(errors.Take(), "vertex_freeze: must end the vertex builder first");
    // The two missing elements complete the vertex, and now the same vertex_end goes through
    // without a message.
    CallBuiltinNamed("vertex_colour", {Buffer(id), Real(0), Real(1)});
    CallBuiltinNamed("vertex_texcoord", {Buffer(id), Real(0), Real(0)});
    CallBuiltinNamed("vertex_end", {Buffer(id)});
    // Primitive types on either side of the accepted range. They are tested on a finished buffer,
    // because an unfinished one would be turned down for that reason first.
    for (double primitive : {0.0, 7.0}) {
        CallBuiltinNamed("vertex_submit", {Buffer(id), Real(primitive), Real(-1)});
        EXPECT_EQ(errors.Take(), "vertex_submit: Primitive type error.");
    }
    CallBuiltinNamed("vertex_submit", {Buffer(id), Real(4), texture});
    EXPECT_EQ(errors.Take(), "vertex_submit: trying to use a texture that does not exist");
    // The last two arguments are the offset and the number of vertices; here the offset is -1.
    CallBuiltinNamed("vertex_submit_ext", {Buffer(id), Real(4), Real(-1), Real(-1), Real(3)});
    EXPECT_EQ(errors.Take(), "vertex_submit_ext: offset cannot be a negative number!");
    // Zero is the success result. The test stops if freezing fails, since the remaining checks
    // need a frozen buffer.
    ASSERT_EQ(CallBuiltinNamed("vertex_freeze", {Buffer(id)}).real, 0);
    CallBuiltinNamed("vertex_begin", {Buffer(id), format});
    EXPECT_EQ(errors.Take(), "Illegal vertex buffer specified");
    CallBuiltinNamed("vertex_submit", {Buffer(id), Real(6), Real(-1)});
    EXPECT_EQ(errors.Take(), "vertex_submit: Primitive type error.");  // no fans from a frozen buffer
}

TEST_F(VertexBufferTest, BuffersGrowByHalfPlusAVertex) {
    // Asking for 10 bytes still gives a block of 256, the smallest size.
    RValue small = CallBuiltinNamed("vertex_create_buffer_ext", {Real(10)});
    const int32_t id = RValue_RefIndexOf(&small);
    EXPECT_EQ(CallBuiltinNamed("vertex_get_buffer_size", {small}).real, 256);
    Begin(id);
    // Twelve vertices take 240 bytes and fit in 256; the thirteenth needs 260. The new size is the
    // old 256, plus half of it (128), plus one vertex of 20: 404 bytes.
    for (int i = 0; i < 13; ++i) Vertex(id, i, i);  // 260 bytes: the 13th vertex grows the block
    EXPECT_EQ(CallBuiltinNamed("vertex_get_buffer_size", {small}).real, 20 + 256 + 128);
    CallBuiltinNamed("vertex_end", {small});
    EXPECT_EQ(CallBuiltinNamed("vertex_get_number", {small}).real, 13);
    float x;
    // Vertex 12 starts at byte 240 and ends at 259, across the old end of the block, so finding
    // its x intact shows that growing did not disturb the vertex.
    std::memcpy(&x, VertexBuffer_Get(id)->data + 12 * 20, 4);
    EXPECT_EQ(x, 12.0f);
    EXPECT_FALSE(errors.Reported());
}

TEST_F(VertexBufferTest, SubmitsDrawTheRangeAskedInPiecesTheBatchTakes) {
    // A range is cut to what the buffer holds: 100 points from vertex 2 of 10 leave 8. The batch
    // takes up to 16384 vertices at once, and a piece must end on a whole primitive: triangles
    // split at 16383 (3 * 5461), leaving 3617, and lines at 16384, leaving 3616. A strip shares
    // vertices between neighbours and is not split, so a strip of 20000 is not drawn at all.
    struct Case {
        int vertices;
        int primitive;
        std::vector<double> range;  // offset and count for vertex_submit_ext
        int draws;
        int lastCount;
    } cases[] = {
        {10, PRIM_POINTS, {2, 100}, 1, 8},
        {9, PRIM_TRIANGLES, {}, 1, 9},
        {20000, PRIM_TRIANGLES, {}, 2, 20000 - 16383},
        {20000, PRIM_LINES, {}, 2, 20000 - 16384},
        {20000, PRIM_TRIANGLE_STRIP, {}, 0, 0},
    };
    for (const Case& c : cases) {
        const int32_t id = Filled(c.vertices);
        RunnerConsoleCapture log;
        // Made after the buffer is filled and before the submit, so that the count covers this
        // case's draws.
        gltest::DrawCounter draws;
        if (c.range.empty()) {
            CallBuiltinNamed("vertex_submit", {Buffer(id), Real(c.primitive), Real(-1)});
        } else {
            CallBuiltinNamed("vertex_submit_ext",
                             {Buffer(id), Real(c.primitive), Real(-1), Real(c.range[0]), Real(c.range[1])});
        }
        // Submitted vertices wait in the batch; without the flush the last piece would not have
        // been drawn when the counter is read.
        Graphics::Flush();
        EXPECT_EQ(draws.draws(), c.draws) << c.vertices << " of " << c.primitive;
        // Without a draw there is no last count to compare.
        if (c.draws > 0) {
            EXPECT_EQ(draws.lastCount(), c.lastCount) << c.vertices << " of " << c.primitive;
        }
        // The strip that is too long is noted on the console and is not an error, which is why
        // nothing may have been reported at the end of the test.
        EXPECT_EQ(log.text, c.draws == 0 ? "vertex_submit()::size exceeds maximum allowable size\n" : "");
        CallBuiltinNamed("vertex_delete_buffer", {Buffer(id)});
    }
    EXPECT_FALSE(errors.Reported());
}

TEST_F(VertexBufferTest, ASubmitOfManyPiecesDrawsEachPieceFromItsOwnVertices) {
    // Degenerate triangles but three: one before the submitted range (blue,
    // top right: never drawn), the first triangle of the second piece (red,
    // top left) and the last of the piece before the last (green, bottom
    // right). The last piece has 300 vertices; sixteen pieces are more
    // bytes than the stream's ring holds at once.
    constexpr int kPiece = 16383;
    // Offset 3 skips one whole triangle, so the pieces no longer begin at multiples of 16383 in
    // the buffer. Sixteen pieces make 246045 vertices, or 4920900 bytes.
    const struct {
        int offset, pieces;
    } cases[] = {{0, 4}, {3, 4}, {0, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", " << c.pieces << " pieces");
        const int offset = c.offset;
        const int n = offset + (c.pieces - 1) * kPiece + 300;
        // With offset 0 and 4 pieces, red starts at 16383, the first vertex of the second piece,
        // and green at 49146, the last three vertices of the third. With offset 3 both move up by
        // 3.
        const int red = offset + kPiece, green = offset + (c.pieces - 1) * kPiece - 3;
        const int32_t id = Create();
        Begin(id);
        for (int v = 0; v < n; ++v) {
            // Counted from the offset, where the first piece starts. A piece length is a multiple
            // of 3, so red and green both begin at corner 0. Before the offset the result can be
            // negative, so that branch uses v % 3 instead.
            const int corner = (v - offset) % 3;
            if (v < offset) {
                const double at[3][2] = {{64, 0}, {32, 0}, {64, 24}};
                Vertex(id, at[v % 3][0], at[v % 3][1], 0xFF0000);
            } else if (v >= red && v < red + 3) {
                const double at[3][2] = {{0, 0}, {32, 0}, {0, 24}};
                Vertex(id, at[corner][0], at[corner][1], 0x0000FF);
            } else if (v >= green && v < green + 3) {
                const double at[3][2] = {{64, 48}, {32, 48}, {64, 24}};
                Vertex(id, at[corner][0], at[corner][1], 0x00FF00);
            } else {
                // Three equal corners make a triangle without area: it counts as vertices but
                // colours no pixel.
                Vertex(id, 0, 0);
            }
        }
        CallBuiltinNamed("vertex_end", {Buffer(id)});
        // The previous case's picture has to go, or its red and green pixels would satisfy the
        // checks below.
        GR_Draw_Clear(0);
        gltest::DrawCounter draws;
        if (offset == 0) CallBuiltinNamed("vertex_submit", {Buffer(id), Real(PRIM_TRIANGLES), Real(-1)});
        else CallBuiltinNamed("vertex_submit_ext", {Buffer(id), Real(PRIM_TRIANGLES), Real(-1), Real(offset), Real(n)});
        Graphics::Flush();
        EXPECT_EQ(draws.draws(), c.pieces);
        EXPECT_EQ(draws.lastCount(), 300);
        // These two pixels are covered only by the red and the green triangle. A piece drawn from
        // another piece's vertices would leave one of them black. Pixels read back with alpha in
        // the top byte and red in the lowest.
        EXPECT_EQ(gltest::BackBufferPixel(4, 4), 0xFF0000FFu);
        EXPECT_EQ(gltest::BackBufferPixel(60, 44), 0xFF00FF00u);
        // Blue would show here if vertices before the offset were drawn, or if the range began at
        // the wrong place.
        EXPECT_EQ(gltest::BackBufferPixel(60, 4), 0xFF000000u);
        CallBuiltinNamed("vertex_delete_buffer", {Buffer(id)});
    }
    EXPECT_FALSE(errors.Reported());
}

TEST_F(VertexBufferTest, AFrozenBufferDrawsFromItsGLBufferAndComesBackAfterARelease) {
    const int32_t id = Filled(3, 0x0000FF);  // red
    ASSERT_EQ(CallBuiltinNamed("vertex_freeze", {Buffer(id)}).real, 0);
    // The size now reported is 32768, although the three vertices take just 60 bytes.
    EXPECT_EQ(CallBuiltinNamed("vertex_get_buffer_size", {Buffer(id)}).real, 32768);
    // The second round starts after the release at the end of the first, so its submit has to make
    // the GL buffer again from what the vertex buffer kept.
    for (int round = 0; round < 2; ++round) {
        GR_Draw_Clear(0);
        gltest::DrawCounter draws;
        // No flush follows: a frozen buffer is drawn at once with its own draw call instead of
        // going through the batch, so the counter can be read directly.
        CallBuiltinNamed("vertex_submit", {Buffer(id), Real(PRIM_TRIANGLES), Real(-1)});
        EXPECT_EQ(draws.draws(), 1) << round;
        EXPECT_EQ(draws.lastCount(), 3) << round;
        EXPECT_EQ(gltest::BackBufferPixel(4, 4), 0xFF0000FFu) << round;
        EXPECT_EQ(gltest::BackBufferPixel(60, 44), 0xFF000000u) << round;
        VertexBuffer_ReleaseAllGL();  // as at a graphics shutdown
    }
    // For the writers a frozen buffer is no valid target, and they answer with the same message as
    // for an id that does not exist.
    CallBuiltinNamed("vertex_position", {Buffer(id), Real(0), Real(0)});
    EXPECT_EQ(errors.Take(), "VERTEX BUILDER: Illegal vertex buffer specified.");
}

TEST_F(VertexBufferTest, FastWritersWriteInOrderAndIgnoreWhatTheyCannotWrite) {
    // Replaces the validating writers registered in SetUp with the fast ones; passing 1 further
    // down brings the validating ones back.
    VertexBuffer_RegisterWriters(0);
    const int32_t id = Create();
    CallBuiltinNamed("vertex_position", {Buffer(id), Real(5), Real(6)});  // before begin: ignored
    EXPECT_EQ(VertexBuffer_Get(id)->writeOffset, 0u);
    Begin(id);
    // 2000 vertices take 40000 bytes, so the fast writers have to make room as they go, too. The
    // check on capacity asks only for enough room, not for an exact size.
    for (int i = 0; i < 2000; ++i) Vertex(id, i, 1, 0x00FF00);
    CallBuiltinNamed("vertex_end", {Buffer(id)});
    EXPECT_EQ(CallBuiltinNamed("vertex_get_number", {Buffer(id)}).real, 2000);
    EXPECT_GE(VertexBuffer_Get(id)->capacity, 2000u * 20);
    float x;
    // The last vertex starts at byte 39980. Its x and its colour word, 8 bytes further on, show
    // that nothing slipped out of step over the growths.
    std::memcpy(&x, VertexBuffer_Get(id)->data + 1999 * 20, 4);
    EXPECT_EQ(x, 1999.0f);
    EXPECT_EQ(WordAt(id, 1999 * 20 + 8), 0xFF00FF00u);

    CallBuiltinNamed("vertex_freeze", {Buffer(id)});
    Begin(id);  // refused: frozen
    // Drops the message of the begin that was just refused, so that the check below sees only what
    // the fast calls report.
    errors.Reset();
    // The buffer is frozen, so this write is ignored. The submit after it has primitive type 99
    // and is just as silent.
    CallBuiltinNamed("vertex_float4", {Buffer(id), Real(1), Real(2), Real(3), Real(4)});
    CallBuiltinNamed("vertex_submit", {Buffer(id), Real(99), Real(-1)});
    CallBuiltinNamed("vertex_delete_buffer", {Buffer(id)});
    // The id is dead from here on. Writing, submitting and freezing must all notice that by
    // themselves and do nothing.
    CallBuiltinNamed("vertex_position", {Buffer(id), Real(0), Real(0)});
    CallBuiltinNamed("vertex_submit", {Buffer(id), Real(4), Real(-1)});
    CallBuiltinNamed("vertex_freeze", {Buffer(id)});
    EXPECT_FALSE(errors.Reported());
    // A negative offset is still reported with the fast set registered, and even for the deleted
    // buffer.
    CallBuiltinNamed("vertex_submit_ext", {Buffer(id), Real(4), Real(-1), Real(-2), Real(3)});
    EXPECT_EQ(errors.Take(), "vertex_submit_ext: offset cannot be a negative number!");

    VertexBuffer_RegisterWriters(1);
    const int32_t again = Create();
    // The same early write that was ignored at the top of the test is an error again.
    CallBuiltinNamed("vertex_position", {Buffer(again), Real(5), Real(6)});
    EXPECT_EQ(errors.Take(), "VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
}

TEST_F(VertexBufferTest, VerticesBecomeByteBuffersAndFillThem) {
    // The fixture registers only the vertex built-ins, so tests with byte buffers add the buffer
    // functions themselves and free the byte buffers at their end.
    InitBufferFunctions();
    const int32_t id = Filled(12);
    // Stays valid as long as this buffer is not written to, grown or deleted, so it can serve for
    // all comparisons below.
    const uint8_t* vertices = VertexBuffer_Get(id)->data;
    RValue whole = CallBuiltinNamed("buffer_create_from_vertex_buffer", {Buffer(id), Real(0), Real(1)});
    IBuffer* copy = Buffer_Get(Arg_GetInt32(&whole, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_Size, 12 * 20);
    EXPECT_EQ(copy->m_UsedSize, 12 * 20);
    EXPECT_EQ(std::memcmp(copy->m_pData, vertices, 12 * 20), 0);
    // From vertex 10 on only two vertices are left.
    RValue tail =
        CallBuiltinNamed("buffer_create_from_vertex_buffer_ext", {Buffer(id), Real(0), Real(1), Real(10), Real(100)});
    // 100 vertices were asked for from vertex 10, but 12 - 10 leaves 2, so the new buffer is 40
    // bytes long.
    IBuffer* tailCopy = Buffer_Get(Arg_GetInt32(&tail, 0));
    ASSERT_NE(tailCopy, nullptr);
    EXPECT_EQ(tailCopy->m_Size, 2 * 20);
    EXPECT_EQ(std::memcmp(tailCopy->m_pData, vertices + 10 * 20, 40), 0);
    // Vertices 4 and 5 over the start of the first copy.
    std::memset(copy->m_pData, 0, 40);
    // Start vertex and count come first, then the destination and its byte offset: bytes 80 to 119
    // of the vertices land at 0 to 39. The block was zeroed before, so a copy that did nothing
    // would fail the comparison.
    CallBuiltinNamed("buffer_copy_from_vertex_buffer", {Buffer(id), Real(4), Real(2), whole, Real(0)});
    EXPECT_EQ(std::memcmp(copy->m_pData, vertices + 4 * 20, 40), 0);
    EXPECT_FALSE(errors.Reported());

    const int32_t empty = Create();
    const int32_t frozen = Filled(3);
    // The reference is kept after the deletion, which gives the rows below an id that was once
    // real and no longer names a buffer.
    RValue deleted = CallBuiltinNamed("buffer_create", {Real(4), Real(0), Real(1)});
    CallBuiltinNamed("buffer_delete", {deleted});
    CallBuiltinNamed("vertex_freeze", {Buffer(frozen)});
    // Start vertex 12 is the first one out of range, as the buffer holds vertices 0 to 11. Unlike
    // a count that is too large, which is cut, a count of 0 is refused.
    struct Case {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    } cases[] = {
        {"buffer_create_from_vertex_buffer", {Buffer(99), Real(0), Real(1)},
         "buffer_create_from_vertex_buffer: Specified vertex buffer doesn't exist."},
        {"buffer_create_from_vertex_buffer", {Buffer(frozen), Real(0), Real(1)},
         "buffer_create_from_vertex_buffer: Can't create buffer from frozen vertex buffer."},
        {"buffer_create_from_vertex_buffer", {Buffer(empty), Real(0), Real(1)},
         "buffer_create_from_vertex_buffer: Can't create buffer from empty vertex buffer."},
        {"buffer_create_from_vertex_buffer", {Buffer(id), Real(0), Real(2000)},
         "buffer_create_from_vertex_buffer: Illegal alignment size"},
        {"buffer_create_from_vertex_buffer_ext", {Buffer(id), Real(0), Real(1), Real(0), Real(0)},
         "buffer_create_from_vertex_buffer_ext: Specified number of verts invalid."},
        {"buffer_create_from_vertex_buffer_ext", {Buffer(id), Real(0), Real(1), Real(12), Real(1)},
         "buffer_create_from_vertex_buffer_ext: Specified start vertex out of range."},
        {"buffer_copy_from_vertex_buffer", {Buffer(frozen), Real(0), Real(1), whole, Real(0)},
         "buffer_copy_from_vertex_buffer: Can't copy from frozen vertex buffer."},
        {"buffer_copy_from_vertex_buffer", {Buffer(id), Real(-1), Real(1), whole, Real(0)},
         "buffer_copy_from_vertex_buffer: Specified start vertex out of range."},
        {"buffer_copy_from_vertex_buffer", {Buffer(id), Real(0), Real(1), deleted, Real(0)},
         "buffer_copy_from_vertex_buffer: Illegal Destination Buffer Index"},
    };
    for (Case& c : cases) {
        RValue result = CallBuiltinNamed(c.name, c.args);
        EXPECT_EQ(errors.Take(), c.message) << c.name;
        // A failed call must not hand out a reference that a caller could take for a new buffer.
        EXPECT_FALSE(RValue_IsRef(&result)) << c.name;
    }
    Buffer_FreeAll();
}

TEST_F(VertexBufferTest, ByteBuffersBecomeFinishedVertexBuffers) {
    InitBufferFunctions();
    const int32_t source = Filled(2);
    const uint8_t* vertices = VertexBuffer_Get(source)->data;
    // Type 2 is the wrapping kind, which the second conversion below depends on.
    RValue wrap = CallBuiltinNamed("buffer_create", {Real(40), Real(2), Real(1)});
    IBuffer* bytes = Buffer_Get(Arg_GetInt32(&wrap, 0));
    ASSERT_NE(bytes, nullptr);
    std::memcpy(bytes->m_pData, vertices, 40);
    // Copying straight into the block goes past the buffer's own bookkeeping, so the used size is
    // set by hand.
    bytes->m_UsedSize = 40;

    RValue whole = CallBuiltinNamed("vertex_create_buffer_from_buffer", {wrap, format});
    const CVertexBuffer* made = VertexBuffer_Get(RValue_RefIndexOf(&whole));
    ASSERT_NE(made, nullptr);
    // 40 bytes at 20 per vertex make 2 vertices, and the new block has exactly that size.
    EXPECT_EQ(made->vertexCount, 2u);
    EXPECT_EQ(made->capacity, 40u);
    EXPECT_EQ(std::memcmp(made->data, vertices, 40), 0);
    // From the second vertex on, two vertices: the wrap buffer reads on from its start.
    RValue wrapped = CallBuiltinNamed("vertex_create_buffer_from_buffer_ext", {wrap, format, Real(20), Real(2)});
    const CVertexBuffer* turned = VertexBuffer_Get(RValue_RefIndexOf(&wrapped));
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->vertexCount, 2u);
    // Reading 40 bytes from byte 20 takes bytes 20 to 39 and then 0 to 19, so the two vertices
    // come out in swapped order.
    EXPECT_EQ(std::memcmp(turned->data, vertices + 20, 20), 0);
    EXPECT_EQ(std::memcmp(turned->data + 20, vertices, 20), 0);
    // Finished: it can be submitted at once.
    gltest::DrawCounter draws;
    // Submitting needs a finished buffer, and no vertex_begin or vertex_end was called on this
    // one.
    CallBuiltinNamed("vertex_submit", {whole, Real(PRIM_LINES), Real(-1)});
    Graphics::Flush();
    EXPECT_EQ(draws.lastCount(), 2);
    EXPECT_FALSE(errors.Reported());

    RValue deleted = CallBuiltinNamed("buffer_create", {Real(4), Real(0), Real(1)});
    CallBuiltinNamed("buffer_delete", {deleted});
    struct Case {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    } cases[] = {
        {"vertex_create_buffer_from_buffer", {deleted, format}, "vertex_create_buffer_from_buffer: specified buffer doesn't exists"},
        {"vertex_create_buffer_from_buffer", {wrap, Real(5)},
         "vertex_create_buffer_from_buffer: specified vertex format doesn't exist"},
        {"vertex_create_buffer_from_buffer", {wrap}, "vertex_create_buffer_from_buffer: Illegal argument count"},
        {"vertex_create_buffer_from_buffer_ext", {deleted, format, Real(0), Real(1)},
         "vertex_create_buffer_from_buffer_ext: specified buffer doesn't exists"},
    };
    for (Case& c : cases) {
        RValue result = CallBuiltinNamed(c.name, c.args);
        EXPECT_EQ(errors.Take(), c.message) << c.name;
        EXPECT_FALSE(RValue_IsRef(&result)) << c.name;
    }
    Buffer_FreeAll();
}

TEST_F(VertexBufferTest, BytesAndOtherVertexBuffersUpdateAFinishedBuffer) {
    InitBufferFunctions();
    const int32_t source = Filled(3, 0x00FF00);
    const uint8_t* vertices = VertexBuffer_Get(source)->data;
    RValue bytes = CallBuiltinNamed("buffer_create", {Real(60), Real(0), Real(1)});
    IBuffer* block = Buffer_Get(Arg_GetInt32(&bytes, 0));
    ASSERT_NE(block, nullptr);
    std::memcpy(block->m_pData, vertices, 60);
    // As the bytes were copied in directly, the used size has to be set here; the update below
    // takes what lies between its source offset and this end.
    block->m_UsedSize = 60;

    // Two vertices' bytes (from byte 20 on) at vertex 12 of a 256-byte
    // buffer holding one vertex: its block grows to exactly the end (280
    // bytes) and it counts 14 vertices.
    RValue small = CallBuiltinNamed("vertex_create_buffer_ext", {Real(256)});
    const int32_t one = RValue_RefIndexOf(&small);
    Begin(one);
    Vertex(one, 1, 2);
    CallBuiltinNamed("vertex_end", {Buffer(one)});
    // Byte 240 is where vertex 12 begins. From source byte 20 there are 40 bytes left, which end
    // at 240 + 40 = 280, past the 256 available. The count follows from that end, 280 / 20 = 14,
    // though vertices 1 to 11 were never written.
    CallBuiltinNamed("vertex_update_buffer_from_buffer", {Buffer(one), Real(240), bytes, Real(20)});
    const CVertexBuffer* grown = VertexBuffer_Get(one);
    EXPECT_EQ(grown->capacity, 280u);
    EXPECT_EQ(grown->vertexCount, 14u);
    EXPECT_EQ(grown->writeOffset, 280u);
    EXPECT_EQ(std::memcmp(grown->data + 240, vertices + 20, 40), 0);

    // A buffer without contents takes the source's format and vertices.
    const int32_t empty = Create();
    // Five vertices from vertex 1 are asked for, but the source has only 2 from there. They go to
    // vertices 1 and 2, so the count is 3. Vertex 0 was not copied and is not compared.
    CallBuiltinNamed("vertex_update_buffer_from_vertex", {Buffer(empty), Real(1), Buffer(source), Real(1), Real(5)});
    const CVertexBuffer* filled = VertexBuffer_Get(empty);
    EXPECT_EQ(filled->vertexCount, 3u);
    EXPECT_EQ(filled->format, VertexBuffer_Get(source)->format);
    EXPECT_EQ(std::memcmp(filled->data + 20, vertices + 20, 40), 0);
    EXPECT_FALSE(errors.Reported());

    const int32_t frozen = Filled(3);
    CallBuiltinNamed("vertex_freeze", {Buffer(frozen)});
    // A second format, with a 3D position only, so that the last row can pair two finished buffers
    // that differ in format.
    CallBuiltinNamed("vertex_format_begin", {});
    CallBuiltinNamed("vertex_format_add_position_3d", {});
    RValue other = CallBuiltinNamed("vertex_format_end", {});
    const int32_t elsewhere = Create();
    CallBuiltinNamed("vertex_begin", {Buffer(elsewhere), other});
    CallBuiltinNamed("vertex_position_3d", {Buffer(elsewhere), Real(1), Real(2), Real(3)});
    CallBuiltinNamed("vertex_end", {Buffer(elsewhere)});
    // Here a row has one thing wrong where possible, so the message names the check it is meant
    // for. Offset 2 and size 6 fail the alignment, which 240 passed above.
    struct Case {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    } cases[] = {
        {"vertex_update_buffer_from_buffer", {Buffer(source), Real(0)},
         "vertex_update_buffer_from_buffer: Illegal argument count"},
        {"vertex_update_buffer_from_buffer", {Buffer(99), Real(0), bytes},
         "vertex_update_buffer_from_buffer: Vertex Buffer index is out of range"},
        {"vertex_update_buffer_from_buffer", {Buffer(source), Real(-4), bytes},
         "vertex_update_buffer_from_buffer: destination offset must be a positive number"},
        {"vertex_update_buffer_from_buffer", {Buffer(source), Real(0), bytes, Real(-1)},
         "vertex_update_buffer_from_buffer: source offset must be a positive number"},
        {"vertex_update_buffer_from_buffer", {Buffer(frozen), Real(0), bytes},
         "vertex_update_buffer_from_buffer: cannot update a frozen vertex buffer"},
        {"vertex_update_buffer_from_buffer", {Buffer(one), Real(2), bytes},
         "vertex_update_buffer_from_buffer: destination offset must be aligned to a vertex element"},
        {"vertex_update_buffer_from_buffer", {Buffer(source), Real(0), bytes, Real(0), Real(6)},
         "vertex_update_buffer_from_buffer: destination size must be aligned to a vertex element"},
        {"vertex_update_buffer_from_vertex", {Buffer(source), Real(0)},
         "vertex_update_buffer_from_vertex: Illegal argument count"},
        {"vertex_update_buffer_from_vertex", {Buffer(99), Real(0), Buffer(source)},
         "vertex_update_buffer_from_vertex: destination vertex buffer index is out of range"},
        {"vertex_update_buffer_from_vertex", {Buffer(one), Real(0), Buffer(99)},
         "vertex_update_buffer_from_vertex: source vertex buffer index is out of range"},
        {"vertex_update_buffer_from_vertex", {Buffer(source), Real(0), Buffer(source)},
         "vertex_update_buffer_from_vertex: source and destination cannot be the same vertex buffer"},
        {"vertex_update_buffer_from_vertex", {Buffer(frozen), Real(0), Buffer(source)},
         "vertex_update_buffer_from_vertex: destination vertex buffer cannot be frozen"},
        {"vertex_update_buffer_from_vertex", {Buffer(one), Real(0), Buffer(frozen)},
         "vertex_update_buffer_from_vertex: source vertex buffer cannot be frozen"},
        {"vertex_update_buffer_from_vertex", {Buffer(one), Real(0), Buffer(elsewhere)},
         "vertex_update_buffer_from_vertex: source and destination vertex buffers must use the same vertex format"},
    };
    for (Case& c : cases) {
        // Several rows name this buffer as their destination. Reading the count before the call
        // and again after it shows that a refused update left it alone.
        const uint32_t count = VertexBuffer_Get(source)->vertexCount;
        RValue result = CallBuiltinNamed(c.name, c.args);
        EXPECT_EQ(errors.Take(), c.message) << c.name;
        EXPECT_TRUE(RValue_IsUndefined(&result)) << c.name;
        EXPECT_EQ(VertexBuffer_Get(source)->vertexCount, count) << c.name;
    }
    // A source vertex past the end copies nothing.
    CallBuiltinNamed("vertex_update_buffer_from_vertex", {Buffer(one), Real(0), Buffer(source), Real(50)});
    EXPECT_FALSE(errors.Reported());
    EXPECT_EQ(VertexBuffer_Get(one)->vertexCount, 14u);
    Buffer_FreeAll();
}

}  // namespace vertex_buffer_test
