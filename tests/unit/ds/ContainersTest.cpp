// The containers' own rules: growth steps, queue compaction, the map's
// bucket order and key equality, priority scans, grid cell operations,
// and nested destruction through the marks.
#include <algorithm>
#include <cstring>

#include "DsTestSupport.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/SharedString.h"
#include "Files/Support/Support_Random.h"
#include "tests/support/CaptureConsole.h"

namespace {
class ContainersTest : public DsTest {};

// The CRC register bit by bit (reflected 0xEDB88320, start all ones, no
// final inversion), independent of the table the map uses.
uint32_t CrcRegister(const void* data, size_t n) {
    // Built separately so the map's bucket order is checked against a second calculation, not
    // against its own table.
    uint32_t crc = 0xFFFFFFFFu;
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        // Subtracting the low bit from zero gives all ones when the bit is set and 0 when it is
        // clear, so the polynomial is mixed in without a branch.
        for (int b = 0; b < 8; ++b) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

// Walks node by node with Next. The texts come from Show, so string keys carry quotes and expected
// keys must carry them too.
std::vector<std::string> KeysInOrder(const CDS_Map& map) {
    std::vector<std::string> keys;
    for (DsMapNode* n = map.FindFirst(); n; n = map.Next(n)) keys.push_back(Show(n->key));
    return keys;
}

TEST_F(ContainersTest, ListGrowsBySixteenThenAnEighth) {
    CDS_List list;
    std::vector<int32_t> capacities;
    const RValue v = Real(1);
    for (int i = 0; i < 200; ++i) {
        list.Add(&v);
        // Records a capacity only when it differs from the last one seen, so the vector ends up
        // holding the growth steps and not 200 equal readings.
        if (capacities.empty() || capacities.back() != list.capacity) capacities.push_back(list.capacity);
    }
    // The step is 16 until an eighth of the capacity is larger: 128 / 8 is still 16 and gives 144,
    // then 144 + 18 = 162, 162 + 20 = 182 and 182 + 22 = 204, which holds all 200 entries.
    EXPECT_EQ(capacities, (std::vector<int32_t>{16, 32, 48, 64, 80, 96, 112, 128, 144, 162, 182, 204}));
}

// Values appended at once follow the entries already there, in order,
// across the list's growth; appending none changes nothing.
TEST_F(ContainersTest, ListAddPlainAppendsAfterTheEntries) {
    CDS_List list;
    for (int i = 0; i < 20; ++i) {
        const RValue v = Real(i);
        list.Add(&v);
    }
    // The callback fails the test if it is called at all, so a count of 0 must return true without
    // asking for a slot.
    EXPECT_TRUE(list.AddPlain(0, [](int32_t, RValue*) { FAIL() << "nothing to write"; }));
    EXPECT_EQ(list.Size(), 20);
    // The callback's index counts from 0 within the new batch, not from the start of the list.
    // With 20 entries the capacity is 32, so 50 more force a growth while the old entries must
    // survive.
    EXPECT_TRUE(list.AddPlain(50, [](int32_t i, RValue* slot) { RValue_InitRef(slot, REFKIND_INSTANCE, 100000 + i); }));
    ASSERT_EQ(list.Size(), 70);
    EXPECT_GE(list.capacity, 70);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Show(list.items[i]), std::to_string(i)) << i;
    for (int i = 0; i < 50; ++i) {
        const RValue& entry = list.items[20 + i];
        ASSERT_EQ(entry.kind, static_cast<uint32_t>(KIND_REF)) << i;
        EXPECT_EQ(RValue_RefKindOf(&entry), static_cast<uint32_t>(REFKIND_INSTANCE));
        EXPECT_EQ(RValue_RefIndexOf(&entry), 100000 + i);
    }
    const RValue last = Real(7);
    // An ordinary Add after the bulk one must land at index 70, which shows that the bulk add left
    // the size where Add continues from.
    list.Add(&last);
    EXPECT_EQ(Show(list.items[70]), "7");
}

TEST_F(ContainersTest, ListPositions) {
    CDS_List list;
    const RValue seven = Real(7);
    // Setting past the end of an empty list extends it to 6 entries, and the skipped positions 0
    // to 4 become real 0.
    list.Set(5, &seven, nullptr);
    ASSERT_EQ(list.Size(), 6);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Show(list.items[i]), "0");
    // Inserting at the size itself appends. The next insert at 8, one beyond the new size of 7, is
    // ignored and leaves the size alone.
    list.Insert(6, &seven);
    EXPECT_EQ(list.Size(), 7);
    list.Insert(8, &seven);
    EXPECT_EQ(list.Size(), 7);
    list.Delete(0);
    EXPECT_EQ(list.Size(), 6);
    // Looks one past the end on purpose: after the shift down, the vacated slot must hold real 0
    // and not a second copy of the 7.
    EXPECT_EQ(Show(list.items[6]), "0");
    ScopedValue three(Str("3"));
    list.Set(2, three.p(), nullptr);
    const RValue number = Real(3);
    // The search compares by value across kinds, so real 3 finds the string "3". Map keys are
    // stricter: there the string "1" and real 1 are two keys.
    EXPECT_EQ(list.FindIndex(&number), 2);

    EXPECT_EQ(list.Set(-1, &seven, nullptr), nullptr);
    EXPECT_EQ(errors.Take(), "DS_LIST index is negative (-1)");
    // The list has 6 entries, so 6 is the first index out of bounds. Replace reports it where Set
    // would have extended the list.
    list.Replace(6, &seven);
    EXPECT_EQ(errors.Take(), "ds_list_replace :: Trying to access an out-of-bounds index [| 6]");
}

TEST_F(ContainersTest, ListSortAndSeededShuffle) {
    CDS_List list;
    for (double d : {3.0, 1.0, 2.0}) {
        const RValue v = Real(d);
        list.Add(&v);
    }
    list.Sort(true);
    EXPECT_EQ(Show(list.items[0]) + Show(list.items[1]) + Show(list.items[2]), "123");
    list.Sort(false);
    EXPECT_EQ(Show(list.items[0]) + Show(list.items[1]) + Show(list.items[2]), "321");

    // Seeds the generator and builds a fresh list on each call, so the result depends on the seed
    // alone. The values are single digits, which keeps the joined text unambiguous.
    auto order = [](uint32_t seed) {
        Random_SetSeed(seed);
        CDS_List l;
        for (int i = 0; i < 10; ++i) {
            const RValue v = Real(i);
            l.Add(&v);
        }
        l.Shuffle();
        std::string text;
        for (int i = 0; i < 10; ++i) text += Show(l.items[i]);
        return text;
    };
    EXPECT_EQ(order(42), order(42));
    // Without this, a Shuffle that moved nothing would pass the comparison of equal seeds.
    EXPECT_NE(order(42), "0123456789");
}

TEST_F(ContainersTest, QueueCompactsOnlyPastSixteenAndHalf) {
    CDS_Queue queue;
    for (int i = 0; i < 40; ++i) {
        const RValue v = Real(i);
        queue.Enqueue(&v);
    }
    // Twenty removals take the head past 16 but only to half of the 40 slots used, so nothing
    // moves yet and the head stays at 20.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(queue.Dequeue()->real, i);
    EXPECT_EQ(queue.head, 20);
    // This removal brings the head to 21, more than half of 40, so the 19 remaining entries move
    // to the front. The returned pointer is read after that move and must still give 20.
    RValue* twentieth = queue.Dequeue();
    EXPECT_EQ(twentieth->real, 20);
    EXPECT_EQ(queue.head, 0);
    EXPECT_EQ(queue.tail, 19);
    EXPECT_EQ(queue.Head()->real, 21);

    CDS_Queue small;
    for (int i = 0; i < 4; ++i) {
        const RValue v = Real(i);
        small.Enqueue(&v);
    }
    for (int i = 0; i < 4; ++i) small.Dequeue();
    // Head and tail meet at 4, but 4 is not past sixteen, so an emptied small queue keeps its
    // offsets until Clear starts it at slot 0 again.
    EXPECT_EQ(small.head, 4);
    EXPECT_EQ(small.tail, 4);
    small.Clear();
    const RValue v = Real(9);
    small.Enqueue(&v);
    EXPECT_EQ(small.items[0].real, 9);
}

TEST_F(ContainersTest, MapIteratesByBucketThenInsertion) {
    const char* keys[] = {"a", "b", "c", "delta", "echo", "zz", "q1", "q2"};
    CDS_Map map;
    struct Expected {
        uint32_t bucket;
        int inserted;
        std::string key;
    };
    std::vector<Expected> expected;
    for (int i = 0; i < 8; ++i) {
        ScopedValue k(Str(keys[i]));
        const RValue v = Real(i);
        ASSERT_TRUE(map.Add(k.p(), &v));
        // The bucket is the low eight bits of the register over the key's bytes, without the
        // terminating zero, which gives numbers from 0 to 255.
        expected.push_back({CrcRegister(keys[i], std::strlen(keys[i])) & 255u, i, std::string("\"") + keys[i] + "\""});
    }
    // The sort has to be stable: keys that share a bucket must stay in the order they were added,
    // as the map keeps them.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Expected& x, const Expected& y) { return x.bucket < y.bucket; });
    std::vector<std::string> want;
    for (const Expected& e : expected) want.push_back(e.key);
    EXPECT_EQ(KeysInOrder(map), want);
    // Makes sure the chosen keys really come out in another order than they went in. Otherwise a
    // map that merely kept insertion order would pass the check above.
    EXPECT_NE(want, (std::vector<std::string>{"\"a\"", "\"b\"", "\"c\"", "\"delta\"", "\"echo\"", "\"zz\"", "\"q1\"", "\"q2\""}));

    // With a single bucket every key collides, so the order left over is plain insertion order.
    CDS_Map one(1);
    for (int i = 0; i < 8; ++i) {
        ScopedValue k(Str(keys[i]));
        one.Add(k.p(), k.p());
    }
    std::vector<std::string> inserted;
    for (const char* k : keys) inserted.push_back(std::string("\"") + k + "\"");
    EXPECT_EQ(KeysInOrder(one), inserted);
}

TEST_F(ContainersTest, MapKeysOfEqualValueAndHash) {
    CDS_Map map;
    const RValue realOne = Real(1), intOne = Int32(1), boolOne = Boolean(true), five = Real(5), six = Real(6);
    EXPECT_TRUE(map.Add(&realOne, &five));
    // Int32 1 and boolean true count as the same key as real 1, so Add refuses both and leaves the
    // first entry in place.
    EXPECT_FALSE(map.Add(&intOne, &six));
    EXPECT_FALSE(map.Add(&boolOne, &six));
    EXPECT_EQ(map.Size(), 1);
    ScopedValue stringOne(Str("1"));
    EXPECT_TRUE(map.Add(stringOne.p(), &six));

    map.Set(&intOne, &six, nullptr);
    // Set on an existing key replaces the stored key along with the value: the entry added under
    // real 1 now shows the int32 key, and is still found by real 1.
    EXPECT_EQ(Show(map.Find(&realOne)->key), "i1");
    EXPECT_EQ(Show(map.Find(&realOne)->value), "6");

    // Equal within the precision but hashed apart: not the same key.
    const RValue near = Real(1.000000001);
    // The two keys differ by 1e-09, less than the precision of 1e-08 that the fixture sets, so
    // comparing values alone would have matched them.
    EXPECT_EQ(map.Find(&near), nullptr);
    EXPECT_TRUE(map.Add(&near, &five));
    EXPECT_EQ(map.Size(), 3);

    const RValue vec = OfKind(KIND_VEC3);
    map.Set(&vec, &five, nullptr);
    EXPECT_EQ(errors.Take(), "Illegal key type for ds_map");
    CDS_Map other;
    // Only Set reports this key kind here; Add accepts it. A second map makes sure that Add meets
    // no earlier entry.
    EXPECT_TRUE(other.Add(&vec, &five));
}

TEST_F(ContainersTest, MapFindNextAndPrevious) {
    CDS_Map map;
    const char* keys[] = {"a", "b", "c", "d"};
    for (const char* k : keys) {
        ScopedValue key(Str(k));
        map.Add(key.p(), key.p());
    }
    std::vector<std::string> order = KeysInOrder(map);
    std::vector<std::string> walked;
    RValue key;
    RValue_CopyInto(&key, &map.FindFirst()->key);
    for (;;) {
        walked.push_back(Show(key));
        // Steps by key instead of by node: the held key is looked up again each time and the node
        // after it returned. The walk must agree with the one made through Next.
        DsMapNode* next = map.FindNext(&key);
        if (!next) break;
        RValue_Assign(&key, &next->key);
    }
    EXPECT_EQ(walked, order);
    EXPECT_EQ(map.FindPrevious(&map.FindFirst()->key), nullptr);
    // Four keys were added, so the one before the last is order[2]. Stepping back from the first
    // gives null, as does stepping on from a key the map does not hold.
    EXPECT_EQ(Show(map.FindPrevious(&map.FindLast()->key)->key), order[2]);
    RValue_Free(&key);
    ScopedValue absent(Str("zzz"));
    EXPECT_EQ(map.FindNext(absent.p()), nullptr);

    // Deleting keeps the rest reachable in order, through the index as well.
    ScopedValue b(Str("b"));
    map.Delete(b.p());
    // Where "b" stands depends on its bucket, so it is taken out of the recorded order by search
    // and not by position.
    order.erase(std::find(order.begin(), order.end(), "\"b\""));
    EXPECT_EQ(KeysInOrder(map), order);
    for (const char* k : {"a", "c", "d"}) {
        ScopedValue probe(Str(k));
        EXPECT_NE(map.Find(probe.p()), nullptr) << k;
    }
    EXPECT_EQ(map.Find(b.p()), nullptr);
}

TEST_F(ContainersTest, MapLookupsSurviveManyKeysAndDeletes) {
    CDS_Map map;
    for (int i = 0; i < 5000; ++i) {
        const RValue k = Real(i), v = Real(i * 2);
        map.Add(&k, &v);
    }
    // Removes 0, 3, 6 and so on up to 4998, which is 1667 keys, so deletions are spread over the
    // whole map while 3333 keys must remain findable.
    for (int i = 0; i < 5000; i += 3) {
        const RValue k = Real(i);
        map.Delete(&k);
    }
    int found = 0;
    for (int i = 0; i < 5000; ++i) {
        const RValue k = Real(i);
        DsMapNode* n = map.Find(&k);
        if (i % 3 == 0) {
            EXPECT_EQ(n, nullptr) << i;
        } else if (n && n->value.real == i * 2) {
            // Counts a key only when its value is right too, so a lookup that lands on the wrong
            // entry lowers the total just as a lost one does.
            ++found;
        }
    }
    EXPECT_EQ(found, 5000 - 1667);
    EXPECT_EQ(map.Size(), 5000 - 1667);
}

TEST_F(ContainersTest, PriorityScansAndRemovals) {
    CDS_Priority q;
    ScopedValue a(Str("a")), b(Str("b")), c(Str("c")), d(Str("d"));
    const RValue p5 = Real(5), p1 = Real(1);
    q.Add(a.p(), &p5);
    q.Add(b.p(), &p1);
    q.Add(c.p(), &p1);
    // "b" and "c" share the lowest priority, and the one added first is found.
    EXPECT_EQ(Show(*q.FindMin()), "\"b\"");
    RValue out = Undefined();
    q.DeleteMin(&out);
    EXPECT_EQ(Show(out), "\"b\"");
    EXPECT_EQ(Show(q.values[0]) + Show(q.values[1]), "\"a\"\"c\"");
    EXPECT_EQ(Show(*q.FindMin()), "\"c\"");
    RValue_Free(&out);

    CDS_Priority r;
    const RValue p2 = Real(2), p3 = Real(3), p4 = Real(4);
    r.Add(a.p(), &p1);
    r.Add(b.p(), &p2);
    r.Add(c.p(), &p3);
    r.Add(d.p(), &p4);
    r.DeleteValue(b.p());
    // The last entry moves into the gap: removing "b" from a, b, c, d leaves a, d, c. Code that
    // relies on insertion order after a removal would go wrong.
    EXPECT_EQ(Show(r.values[0]) + Show(r.values[1]) + Show(r.values[2]), "\"a\"\"d\"\"c\"");

    CDS_Priority empty;
    empty.DeleteMin(&out);
    // An empty queue still writes its output, as real 0, while FindMin answers with null.
    EXPECT_EQ(Show(out), "0");
    EXPECT_EQ(empty.FindMin(), nullptr);
}

TEST_F(ContainersTest, GridCellOps) {
    CDS_Grid grid(3, 3);
    ScopedValue x(Str("x")), y(Str("y"));
    const RValue two = Real(2);
    grid.SetCell(0, 0, y.p());
    // Adding strings appends the operand to the cell's text, so "y" plus "x" gives "yx".
    grid.ApplyOp(DSGRID_ADD, grid.Cell(0, 0), x.p());
    EXPECT_EQ(Show(*grid.Cell(0, 0)), "\"yx\"");
    // Multiplying a string cell by a number leaves the cell as it was.
    grid.ApplyOp(DSGRID_MULTIPLY, grid.Cell(0, 0), &two);
    EXPECT_EQ(Show(*grid.Cell(0, 0)), "\"yx\"");
    // Adding a number to a string cell replaces the text with the number instead of joining or
    // converting it.
    grid.ApplyOp(DSGRID_ADD, grid.Cell(0, 0), &two);
    EXPECT_EQ(Show(*grid.Cell(0, 0)), "2");
    const RValue three = Int32(3);
    grid.ApplyOp(DSGRID_ADD, grid.Cell(0, 0), &three);
    // Real 2 plus int32 3 stays a real, since Show would have written "i5" for an int32.
    EXPECT_EQ(Show(*grid.Cell(0, 0)), "5");

    std::string longText(1000, 'a');
    ScopedValue big(Str(longText.c_str()));
    grid.SetCell(1, 1, big.p());
    grid.ApplyOp(DSGRID_ADD, grid.Cell(1, 1), big.p());
    // Two texts of 1000 characters would join to 2000, but the result is cut at 1023.
    EXPECT_EQ(SharedString_Length(grid.Cell(1, 1)->str), 1023u);

    RunnerConsoleCapture log;
    // Column 3 is one past the last of a grid three wide. The 7 is the number the message names
    // the grid by.
    grid.CellOp(7, DSGRID_ADD, 3, 0, &two);
    EXPECT_EQ(log.Take(), "Grid 7, index out of bounds writing [3,0] - size is [3,3]\n");
}

TEST_F(ContainersTest, GridResizeSortAndShuffle) {
    CDS_Grid grid(3, 3);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) {
            // Each value spells its own coordinates, so (1,2) holds 12 and a cell that ends up in
            // the wrong place shows where it came from.
            const RValue v = Real(x * 10 + y);
            grid.SetCell(x, y, &v);
        }
    grid.Resize(2, 4);
    EXPECT_EQ(grid.width, 2);
    // Kept cells stay at their coordinates although the width has changed, and the added fourth
    // row holds real 0.
    EXPECT_EQ(Show(*grid.Cell(1, 2)), "12");
    EXPECT_EQ(Show(*grid.Cell(1, 3)), "0");

    grid.Sort(5, 1);
    // There is no column 5, so nothing is sorted. An ascending sort of column 1, now 10 11 12 0,
    // would have brought the 0 to the top.
    EXPECT_EQ(Show(*grid.Cell(1, 0)), "10");
    grid.Sort(1, -1);
    std::string column;
    for (int y = 0; y < 4; ++y) column += Show(*grid.Cell(1, y)) + " ";
    EXPECT_EQ(column, "12 11 10 0 ");
    EXPECT_EQ(Show(*grid.Cell(0, 0)), "2");  // whole rows move

    CDS_Grid single(1, 1);
    const RValue v = Real(4);
    single.SetCell(0, 0, &v);
    // One cell leaves nothing to swap, and the shuffle must leave it intact.
    single.Shuffle();
    EXPECT_EQ(Show(*single.Cell(0, 0)), "4");
}

// However a list was emptied, clearing it again and then setting past its
// end must show the skipped entries as real 0, and a proxy the list still
// holds must be let go.
TEST_F(ContainersTest, AnEmptiedListClearsToZerosAndDropsItsProxy) {
    // Each case names one way to empty a list, and the name goes into the failure message because
    // all cases share the same checks.
    struct Case {
        const char* how;
        void (*empty)(CDS_List& list);
    };
    const Case cases[] = {
        {"deleting each entry", [](CDS_List& list) { while (list.Size() > 0) list.Delete(list.Size() - 1); }},
        {"deleting from the front", [](CDS_List& list) { while (list.Size() > 0) list.Delete(0); }},
        {"clearing", [](CDS_List& list) { list.Clear(); }},
        {"copying an empty list", [](CDS_List& list) {
             CDS_List none;
             list.CopyFrom(&none);
         }},
    };
    for (const Case& c : cases) {
        CDS_List list;
        for (int i = 1; i <= 5; ++i) {
            // The values 11 to 55 are all nonzero, so a stale entry left in a skipped slot cannot
            // pass for a cleared one.
            const RValue v = Real(i * 11);
            list.Add(&v);
        }
        c.empty(list);
        ASSERT_EQ(list.Size(), 0) << c.how;
        list.Clear();
        const RValue seven = Real(7);
        list.Set(4, &seven, nullptr);
        ASSERT_EQ(list.Size(), 5) << c.how;
        for (int i = 0; i < 4; ++i) {
            // Compares the whole kind field, where Show goes through RValue_Kind, so a mark bit
            // left over from an earlier entry would be noticed here.
            EXPECT_EQ(list.items[i].kind, static_cast<uint32_t>(KIND_NUMBER)) << c.how << " " << i;
            EXPECT_EQ(Show(list.items[i]), "0") << c.how << " " << i;
        }
        EXPECT_EQ(Show(list.items[4]), "7") << c.how;
    }

    // An array added and deleted again leaves the list empty with its proxy.
    CDS_List list;
    RValue array;
    RValue_NewArray(&array);
    list.Add(&array);
    // The list holds its own reference, so giving up this one leaves the array alive until the
    // list deletes its entry.
    RValue_Free(&array);
    list.Delete(0);
    ASSERT_EQ(list.Size(), 0);
    // Deleting the last collected value does not drop the proxy; only the Clear below does that.
    ASSERT_NE(list.proxy, nullptr);
    // Saved first because Clear sets the list's pointer to null. The proxy outlives that and is
    // marked as detached.
    DS_GCProxy* proxy = list.proxy;
    list.Clear();
    EXPECT_EQ(list.proxy, nullptr);
    EXPECT_EQ(proxy->dsKind, DSKIND_DETACHED);
}

TEST_F(ContainersTest, ClearingDestroysWhatMarksName) {
    const int32_t inner = DS_ListAllocIndex();
    g_DsLists.items[inner] = new CDS_List();
    const int32_t nestedMap = DS_MapAllocIndex();
    g_DsMaps.items[nestedMap] = new CDS_Map();

    CDS_Map outer;
    ScopedValue key(Str("list")), key2(Str("plain"));
    RValue listValue = Real(inner);
    // The value is an ordinary real index, and the mark in its kind is what makes the container
    // own the list behind it.
    listValue.kind |= DS_MARK_LIST;
    outer.Add(key.p(), &listValue);
    const RValue plainMap = Real(nestedMap);
    outer.Add(key2.p(), &plainMap);
    outer.Clear();
    EXPECT_EQ(g_DsLists.items[inner], nullptr);
    // The map's index was stored without a mark, so clearing treats it as a plain number and the
    // map survives.
    EXPECT_NE(g_DsMaps.items[nestedMap], nullptr);

    // Two lists naming one map: the second finds the slot already empty.
    CDS_List first, second;
    RValue mapValue = Real(nestedMap);
    mapValue.kind |= DS_MARK_MAP;
    first.Add(&mapValue);
    second.Add(&mapValue);
    first.Clear();
    EXPECT_EQ(g_DsMaps.items[nestedMap], nullptr);
    // Passes by returning normally, since the mark now names an empty slot.
    second.Clear();

    // Out-of-range and free indices are ignored.
    CDS_List stray;
    RValue far = Real(999);
    far.kind |= DS_MARK_LIST;
    stray.Add(&far);
    stray.Clear();
}

TEST_F(ContainersTest, ProxyOnlyForCollectedValues) {
    CDS_List list;
    ScopedValue text(Str("t"));
    const RValue n = Real(1);
    list.Add(&n);
    list.Add(text.p());
    // Numbers and strings are not collected values, so the list goes without a proxy until the
    // array is added.
    EXPECT_EQ(list.proxy, nullptr);
    RValue array;
    RValue_NewArray(&array);
    list.Add(&array);
    ASSERT_NE(list.proxy, nullptr);
    DS_GCProxy* proxy = list.proxy;
    EXPECT_EQ(proxy->dsKind, DSKIND_LIST);
    EXPECT_EQ(proxy->objectKind, OBJKIND_GCPROXY);
    list.Clear();
    EXPECT_EQ(list.proxy, nullptr);
    EXPECT_EQ(proxy->dsKind, DSKIND_DETACHED);

    // A priority queue needs one for a collected priority as well.
    CDS_Priority queue;
    // The value is a plain number and only the priority is an array, so a check of the values
    // alone would miss it.
    queue.Add(&n, &array);
    EXPECT_NE(queue.proxy, nullptr);
    RValue_Free(&array);
}

TEST_F(ContainersTest, CyclesOfMarksDestroyEachContainerOnce) {
    const int32_t a = DS_MapAllocIndex();
    g_DsMaps.items[a] = new CDS_Map();
    const int32_t b = DS_MapAllocIndex();
    g_DsMaps.items[b] = new CDS_Map();
    ScopedValue self(Str("self")), other(Str("other"));
    RValue toA = Real(a), toB = Real(b);
    toA.kind |= DS_MARK_MAP;
    toB.kind |= DS_MARK_MAP;
    // The marks form two loops: a names itself and b, and b names a again.
    g_DsMaps.items[a]->Add(self.p(), &toA);
    g_DsMaps.items[a]->Add(other.p(), &toB);
    g_DsMaps.items[b]->Add(other.p(), &toA);

    // Clearing a map that names itself leaves the map itself alive.
    g_DsMaps.items[a]->Clear();
    ASSERT_NE(g_DsMaps.items[a], nullptr);
    // Clearing a destroys b, whose own mark leads back to a while a is still being cleared. That
    // must neither destroy a nor enter it again.
    EXPECT_EQ(g_DsMaps.items[b], nullptr);

    g_DsMaps.items[a]->Add(self.p(), &toA);
    // Here the map itself is to go, and its own mark must not lead to a second destruction.
    DS_DestroyMapAt(a);
    EXPECT_EQ(g_DsMaps.items[a], nullptr);
}
}  // namespace
