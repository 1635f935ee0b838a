// Tests of the property tree: dotted paths, adding with rollback, removal and
// pruning, copies, re-parenting, printing and the missing-free-function report.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "capture_stderr.h"
#include "hash_collisions.h"
#include "ptree_listing.h"
#include "tarrow/hash.h"
#include "tarrow/ptree.h"
#include "tarrow/string.h"

using tarrow_test::key_hash;
using tarrow_test::key_names;
using tarrow_test::listing;
using lines = std::vector<std::string>;

namespace {

// A segment whose hash is the map's reserved key.
constexpr const char* k_reserved = "lpaaecn";

const key_names g_names{"a", "b", "c", "d", "x", "y", "z", "p", "q", "r", "old", "new", "mid", "leaf", "n",
                        "a.b", k_reserved};

// Counts calls of free_value. SetUp clears it, and a test that works through several trees clears
// it again before the step it measures.
int g_freed = 0;

// Copies the value as a zero-terminated string, so it suits only nodes whose value is a string, as
// those made by add are.
void* dup_value(void* value) { return malloc_string(static_cast<const char*>(value)); }
// Stands in for a copy that fails: a null result for a non-null value must make the duplication
// fail.
void* dup_refused(void*) { return nullptr; }
void free_value(void* value)
{
    ++g_freed;
    free_string(value);
}

// Adds a node holding a heap copy of value (none when null) that it owns.
ptree* add(ptree* root, const char* path, const char* value = nullptr)
{
    // The copy belongs to this helper until ptree_add_node succeeds. On failure the tree has not
    // taken it, so it is released here; on success the node's free function does that later. Nodes
    // created on the way to the last segment get neither a value nor these functions.
    char* copy = value != nullptr ? malloc_string(value) : nullptr;
    ptree* node = ptree_add_node(root, path, copy);
    if (node == nullptr) {
        free_string(copy);
        return nullptr;
    }
    ptree_set_dup_func(node, dup_value);
    ptree_set_free_func(node, free_value);
    return node;
}

const char* value_of(const ptree* node) { return static_cast<const char*>(node->value); }

class Ptree : public testing::Test {
protected:
    void SetUp() override
    {
        root = ptree_create(nullptr);
        ASSERT_NE(root, nullptr);
        g_freed = 0;
    }
    // Destroying the root releases whatever still hangs below it, so tests clean up only the trees
    // they create separately or detach.
    void TearDown() override { ptree_destroy(root); }

    lines list() const { return listing(root, g_names); }

    ptree* root = nullptr;
};

TEST_F(Ptree, CreateMakesAnEmptyRoot)
{
    char value[] = "v";
    ptree* node = ptree_create(value);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->value, value);
    EXPECT_EQ(node->parent, nullptr);
    EXPECT_EQ(node->dup_func, nullptr);
    EXPECT_EQ(node->free_func, nullptr);
    EXPECT_EQ(node->children.count, 0u);
    EXPECT_EQ(node->children.data, nullptr);
    EXPECT_EQ(node->children.element_size, sizeof(map_entry));
    // The value is a local array and the node has no free function. Clearing the pointer first
    // keeps ptree_destroy from reporting a value it cannot release.
    node->value = nullptr;
    ptree_destroy(node);
}

TEST_F(Ptree, GetNodeWalksSegmentsUntilAnEmptyOne)
{
    ptree* a = add(root, "a");
    ptree* b = add(root, "a.b");
    ptree* c = add(root, "a.b.c", "v");
    // An empty segment ends the walk at the node reached so far: "a..b" gives a, "a.b..c" gives b,
    // and ".a" gives the starting node. A segment that names no child gives null, as in "a.x".
    struct {
        const char* path;
        ptree* expected;
    } cases[] = {
        {"", root},     {"a", a},      {"a.b", b},      {"a.b.c", c},      {"a..b", a},  {"a.", a},
        {".a", root},   {".", root},   {"a.b..c", b},   {"a.x", nullptr},  {"x", nullptr},
        {"a.b.c.d", nullptr},          {"b", nullptr},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(ptree_get_node(root, test.path), test.expected) << test.path;
    }
    // Paths are relative to the node passed in, so the same node is "a.b.c" from the root and
    // "b.c" from a.
    EXPECT_EQ(ptree_get_node(a, "b.c"), c);
}

TEST_F(Ptree, GetNodeNoDepthHashesTheKeyWhole)
{
    ptree* a = add(root, "a");
    add(root, "a.b");
    EXPECT_EQ(ptree_get_node_no_depth(root, "a"), a);
    EXPECT_EQ(ptree_get_node_no_depth(root, "a.b"), nullptr);

    ptree* dotted = ptree_create(nullptr);
    // ptree_set_parent takes the key as one piece too, so the root now has a child whose key is
    // "a.b" beside the child a that has its own child b. The dotted walk reaches the second, the
    // whole-key lookup the first.
    ASSERT_EQ(ptree_set_parent(dotted, root, "a.b"), 1);
    EXPECT_EQ(ptree_get_node_no_depth(root, "a.b"), dotted);
    EXPECT_NE(ptree_get_node(root, "a.b"), dotted);
    EXPECT_EQ(map_find(&root->children, key_hash("a.b")), dotted);
}

TEST_F(Ptree, AddNodeCreatesValuelessIntermediateNodes)
{
    // Once the add succeeds the tree holds this heap string, but the new node has no free function
    // yet. Setting one further down lets TearDown release the value without a report.
    char* value = malloc_string("v");
    ptree* z = ptree_add_node(root, "x.y.z", value);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->value, value);
    EXPECT_EQ(z->dup_func, nullptr);
    EXPECT_EQ(z->free_func, nullptr);
    EXPECT_EQ(z->children.count, 0u);
    ptree_set_free_func(z, free_value);

    // Only the last segment carries the value; x and x.y appear without one.
    EXPECT_EQ(list(), (lines{"x", "x.y", "x.y.z=v"}));
    ptree* y = ptree_get_node(root, "x.y");
    EXPECT_EQ(z->parent, y);
    EXPECT_EQ(y->parent, ptree_get_node(root, "x"));
    EXPECT_EQ(y->parent->parent, root);
    EXPECT_EQ(map_find(&y->children, key_hash("z")), z);
    EXPECT_EQ(ptree_get_root(z), root);
    EXPECT_TRUE(tarrow_test::parents_consistent(root));
}

TEST_F(Ptree, AddNodeOnAnExistingPathFailsAndKeepsTheValueTheCallers)
{
    add(root, "x.y.z", "v");
    // A local array is enough because both the failed adds leave the value with the caller; had a
    // node taken it, its destruction would report a missing free function.
    char second[] = "w";
    EXPECT_EQ(ptree_add_node(root, "x.y.z", second), nullptr);
    EXPECT_STREQ(second, "w");
    EXPECT_EQ(list(), (lines{"x", "x.y", "x.y.z=v"}));
    // An intermediate node can be given a path of its own later, not twice.
    EXPECT_EQ(ptree_add_node(root, "x.y", second), nullptr);
    // x and x.y were made as mere steps towards x.y.z and hold no value, yet adding them by name
    // still fails because the paths exist.
    EXPECT_EQ(ptree_add_node(root, "x", second), nullptr);
    EXPECT_EQ(list(), (lines{"x", "x.y", "x.y.z=v"}));
}

TEST_F(Ptree, AddNodeWithAnEmptyFirstSegmentCreatesNothing)
{
    char value[] = "v";
    // With an empty first segment there is no key to create a node under, so the add fails even
    // when later segments are not empty, as in ".a.b".
    for (const char* path : {"", ".", ".a", "..a", ".a.b"}) {
        EXPECT_EQ(ptree_add_node(root, path, value), nullptr) << path;
    }
    EXPECT_EQ(root->children.count, 0u);
}

TEST_F(Ptree, AddNodeStopsAtAnEmptySegment)
{
    // The value goes to the last segment before the empty one: "a..b" creates a with the value 1
    // and no b.
    add(root, "a..b", "1");
    add(root, "p.q.", "2");
    // The walk ends after x.y, so neither z nor w is created and x.y receives the value 3.
    add(root, "x.y..z.w", "3");
    EXPECT_EQ(list(), (lines{"a=1", "p", "p.q=2", "x", "x.y=3"}));
}

// Keys with one hash are still different keys: each gets its own node, and
// every operation that finds a node by key tells them apart.
TEST_F(Ptree, SegmentsWithEqualHashesAreDistinctKeys)
{
    for (const auto& pair : tarrow_test::k_colliding_pairs) {
        SCOPED_TRACE(std::string(pair.first) + " / " + pair.second);
        // These two checks guard the test data itself: without different texts and equal hashes
        // the rest would prove nothing.
        ASSERT_STRNE(pair.first, pair.second);
        ASSERT_EQ(key_hash(pair.first), key_hash(pair.second));
        ptree* tree = ptree_create(nullptr);
        ASSERT_NE(tree, nullptr);
        ptree* first = add(tree, pair.first, "first");
        ptree* second = add(tree, pair.second, "second");
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // The repeated text is a real duplicate and is refused, while the other text with the same
        // hash was accepted just above.
        EXPECT_EQ(add(tree, pair.first, "again"), nullptr);
        EXPECT_EQ(tree->children.count, 2u);
        EXPECT_EQ(ptree_get_node(tree, pair.first), first);
        EXPECT_EQ(ptree_get_node(tree, pair.second), second);
        EXPECT_EQ(ptree_get_node_no_depth(tree, pair.second), second);
        // The node keeps the text of its key, which is what can tell two children of one hash
        // apart.
        EXPECT_STREQ(first->key, pair.first);

        // Paths through either of them.
        const std::string below_first = std::string(pair.first) + ".x";
        // The child x is added below the second key only. Looking it up through the first key must
        // fail; a lookup by hash alone could end up in the wrong branch.
        const std::string below_second = std::string(pair.second) + ".x";
        ASSERT_NE(add(tree, below_second.c_str(), "deep"), nullptr);
        EXPECT_EQ(ptree_get_node(tree, below_first.c_str()), nullptr);
        EXPECT_STREQ(value_of(ptree_get_node(tree, below_second.c_str())), "deep");

        // Copies keep both; a merge onto the other key of a pair is no clash.
        ptree* copy = ptree_duplicate_tree(tree);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(listing(copy, g_names), listing(tree, g_names));
        ptree* target = ptree_create(nullptr);
        ASSERT_NE(add(target, pair.first, "theirs"), nullptr);
        // Removing the first key leaves just the second in the copy. The target holds only the
        // first, so the merge meets an equal hash but no equal key and must succeed.
        ASSERT_EQ(ptree_remove_node(copy, pair.first), 1);
        EXPECT_EQ(ptree_duplicate_children_into_existing_node(target, copy), 1);
        EXPECT_STREQ(value_of(ptree_get_node(target, pair.first)), "theirs");
        EXPECT_STREQ(value_of(ptree_get_node(target, below_second.c_str())), "deep");
        // The same merge again now finds the second key in the target and is refused.
        EXPECT_EQ(ptree_duplicate_children_into_existing_node(target, copy), 0);
        ptree_destroy(copy);
        ptree_destroy(target);

        // Re-parenting onto the other key of a pair, and removing one of them.
        ptree* moved = add(root, "moved", "m");
        // The first key is still taken in the tree, so the move fails and the node stays below
        // root. After that key is removed the same call succeeds, and the node is then released
        // together with the tree.
        EXPECT_EQ(ptree_set_parent(moved, tree, pair.first), 0);
        ASSERT_EQ(ptree_remove_node(tree, pair.first), 1);
        EXPECT_EQ(ptree_get_node(tree, pair.second), second);
        ASSERT_EQ(ptree_set_parent(moved, tree, pair.first), 1);
        EXPECT_EQ(ptree_get_node(tree, pair.first), moved);
        EXPECT_EQ(ptree_get_node(tree, pair.second), second);
        EXPECT_TRUE(tarrow_test::parents_consistent(tree));
        ptree_destroy(tree);
    }
}

// Children stay in hash order, and keys of one hash in byte order of their text.
TEST_F(Ptree, ManyKeysOfOneHashStayApartAndInOrder)
{
    const std::vector<std::string> keys = tarrow_test::colliding_keys(8, "k");
    // The checks below use fixed positions in this list and need at least two keys, so a shorter
    // list must stop the test here.
    ASSERT_EQ(keys.size(), 256u);
    add(root, "a", "plain");
    // Added from the back, so that each lands before the ones already there.
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        ASSERT_NE(add(root, key->c_str(), key->c_str()), nullptr) << *key;
    }
    // The extra one is the plain child a, which lets the order check include a child outside the
    // colliding group.
    ASSERT_EQ(root->children.count, keys.size() + 1);
    for (const std::string& key : keys) {
        ASSERT_EQ(key_hash(key.c_str()), key_hash(keys[0].c_str()));
        ptree* found = ptree_get_node(root, key.c_str());
        ASSERT_NE(found, nullptr) << key;
        // Each value is a copy of its own key, so a lookup that returned a neighbour of the same
        // hash would show up here.
        EXPECT_EQ(key, value_of(found));
    }
    // Compares neighbouring entries. Both comparisons are strict, so a key stored twice would fail
    // as well as a wrong order.
    for (uint32_t i = 1; i < root->children.count; ++i) {
        const map_entry& before = root->children.data[i - 1];
        const map_entry& after = root->children.data[i];
        ASSERT_TRUE(before.hash < after.hash ||
                    (before.hash == after.hash && strcmp(static_cast<const ptree*>(before.value)->key,
                                                         static_cast<const ptree*>(after.value)->key) < 0))
            << i;
    }
    // Pruning and removal leave the others where they are.
    ASSERT_NE(add(root, (keys[7] + ".x.y").c_str()), nullptr);
    // This removal also prunes the valueless nodes x and y that were just added below keys[7].
    // keys[7] itself has a value and stays, so the root goes from 257 children to 256.
    EXPECT_EQ(ptree_remove_node(root, keys[3].c_str()), 1);
    EXPECT_EQ(root->children.count, keys.size());
    EXPECT_EQ(ptree_get_node(root, (keys[7] + ".x").c_str()), nullptr);
    EXPECT_EQ(ptree_get_node(root, keys[3].c_str()), nullptr);
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(ptree_get_node(root, keys[i].c_str()) != nullptr, i != 3) << keys[i];
    }
}

TEST_F(Ptree, FailedAddTakesBackOnlyAFirstSegmentItMade)
{
    // The failing adds below depend on this: the map refuses its reserved key, so a path fails at
    // the segment that hashes to it, after the earlier segments have been created.
    ASSERT_EQ(key_hash(k_reserved), MAP_INVALID_KEY);
    add(root, "old", "1");
    const std::string reserved(k_reserved);
    // All cases run on the same tree. The one that leaves old.mid behind comes last, because its
    // leftover node would otherwise appear in the results of the others.
    struct {
        std::string path;
        lines after;
    } cases[] = {
        // A new first segment is destroyed with everything made below it.
        {"new.mid." + reserved, {"old=1"}},
        {"new." + reserved, {"old=1"}},
        {reserved, {"old=1"}},
        // Under an existing first segment the intermediate nodes stay.
        {"old.mid." + reserved, {"old=1", "old.mid"}},
    };
    for (const auto& test : cases) {
        char value[] = "v";
        EXPECT_EQ(ptree_add_node(root, test.path.c_str(), value), nullptr) << test.path;
        EXPECT_EQ(list(), test.after) << test.path;
    }
    // The nodes taken back held no values, and the value passed in stays with the caller, so
    // nothing may have been freed.
    EXPECT_EQ(g_freed, 0);
}

TEST_F(Ptree, RemoveNodeRefusesTheStartAndMissingPaths)
{
    add(root, "a.b", "1");
    // The paths "" and ".a" resolve to the starting node, which cannot be removed through itself;
    // the other three resolve to no node.
    for (const char* path : {"", ".a", "x", "a.x", "a.b.c"}) {
        EXPECT_EQ(ptree_remove_node(root, path), 0) << path;
    }
    // The start is refused even when it is a child of another node: what counts is where the call
    // began.
    EXPECT_EQ(ptree_remove_node(ptree_get_node(root, "a"), ""), 0);
    EXPECT_EQ(list(), (lines{"a", "a.b=1"}));
}

TEST_F(Ptree, RemoveNodePrunesValuelessLeavesEverywhere)
{
    // Each case builds its own tree, removes one path and checks what remains. Pruning reaches
    // beyond that path: removing x.y.z also takes the unrelated p.q, and then p, because neither
    // has a value. A valued ancestor or sibling stops it. The freed number counts values, not
    // nodes: removing x.y releases those of z and q, which makes 2. The path "x." stops at x and
    // so removes x with everything below it.
    struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> nodes;
        const char* remove;
        lines after;
        int freed;
    } cases[] = {
        {"chain", {{"x.y.z", "v"}}, "x.y.z", {}, 1},
        {"valued ancestor stays", {{"x", "1"}, {"x.y.z", "v"}}, "x.y.z", {"x=1"}, 1},
        {"sibling keeps the path", {{"x.y.z", "v"}, {"x.q", "2"}}, "x.y.z", {"x", "x.q=2"}, 1},
        {"valueless leaf elsewhere", {{"x.y.z", "v"}, {"p.q", nullptr}, {"a", "3"}}, "x.y.z", {"a=3"}, 1},
        {"subtree", {{"x.y.z", "v"}, {"x.y.q", "w"}, {"x.r", "u"}}, "x.y", {"x", "x.r=u"}, 2},
        {"trailing dot", {{"x.y", "v"}, {"a", "1"}}, "x.", {"a=1"}, 1},
    };
    for (const auto& test : cases) {
        ptree* tree = ptree_create(nullptr);
        for (const auto& [path, value] : test.nodes) {
            ASSERT_NE(add(tree, path, value), nullptr) << test.name;
        }
        // Destroying the previous case's tree also freed values, so the count restarts just before
        // the removal.
        g_freed = 0;
        EXPECT_EQ(ptree_remove_node(tree, test.remove), 1) << test.name;
        EXPECT_EQ(listing(tree, g_names), test.after) << test.name;
        EXPECT_EQ(g_freed, test.freed) << test.name;
        ptree_destroy(tree);
    }
}

TEST_F(Ptree, CleanCountsNodesRemovedAtEveryDepth)
{
    add(root, "a.b.c");
    add(root, "a.d");
    add(root, "x.y", "1");
    add(root, "p");
    // The five are c, b, d, a and p. Node a counts because it becomes an empty leaf once its
    // children are gone, so children have to be cleaned before their parent is judged. x stays
    // because y below it has a value.
    EXPECT_EQ(ptree_clean(root), 5u);
    EXPECT_EQ(list(), (lines{"x", "x.y=1"}));
    // A second pass finding nothing shows that one call is enough, however deep the empty chain
    // was.
    EXPECT_EQ(ptree_clean(root), 0u);
    // The node passed in stays even when it is empty.
    ptree* lone = ptree_create(nullptr);
    EXPECT_EQ(ptree_clean(lone), 0u);
    ptree_destroy(lone);
}

TEST_F(Ptree, DestroyWithoutFreeFunctionReportsAndKeepsTheValue)
{
    char value[] = "v";
    // Calls ptree_add_node directly instead of add, so that the node has a value but no free
    // function.
    ptree* node = ptree_add_node(root, "n", value);
    ASSERT_NE(node, nullptr);
    ptree* valueless = ptree_add_node(root, "q", nullptr);
    ASSERT_NE(valueless, nullptr);

    // Two nodes are destroyed but one message is expected: a node without a value has nothing to
    // release and needs no free function.
    EXPECT_EQ(tarrow_test::capture_stderr([&] {
                  ptree_destroy(node);
                  ptree_destroy(valueless);
              }),
              "ptree_destroy_recurse(): Unable to de-allocate value! No free() function was specified!"
              "\nThe node will be de-allocated, the value will not.\n");
    EXPECT_STREQ(value, "v");
    EXPECT_EQ(root->children.count, 0u);
}

TEST_F(Ptree, DestroyDetachesFromTheParentAndReleasesTheSubtree)
{
    add(root, "a.b.c", "1");
    add(root, "a.d", "2");
    add(root, "x", "3");
    ptree_destroy(ptree_get_node(root, "a"));
    // Nodes a and a.b hold no value, so only those of a.b.c and a.d are counted.
    EXPECT_EQ(g_freed, 2);
    EXPECT_EQ(list(), (lines{"x=3"}));
    // Destroying null must have no effect.
    ptree_destroy(nullptr);
}

TEST_F(Ptree, DestroyKeepRootLeavesAnEmptyDetachedRecord)
{
    ptree* a = add(root, "a", "1");
    add(root, "a.b", "2");
    add(root, "x", "3");
    ptree_destroy_keep_root(a);
    EXPECT_EQ(g_freed, 2);
    EXPECT_EQ(list(), (lines{"x=3"}));
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(a->value, nullptr);
    EXPECT_EQ(a->children.count, 0u);
    // The record was detached and kept, so destroying the root no longer reaches it and the test
    // has to release it.
    free(a);

    // This root lives on the stack, so its children may be released but the record itself must not
    // be; ptree_destroy_keep_root fits such a node.
    ptree local;
    ptree_init_ptree(&local, nullptr);
    add(&local, "p.q", "4");
    ptree_destroy_keep_root(&local);
    EXPECT_EQ(local.children.count, 0u);
    // The count carries on from the 2 above, plus the value of p.q.
    EXPECT_EQ(g_freed, 3);
}

TEST_F(Ptree, DuplicateTreeCopiesValuesAndFunctions)
{
    ptree* a = add(root, "a", "1");
    add(root, "a.b", "2");
    add(root, "a.b.c", "3");
    add(root, "a.d");
    // The copy starts at a, not at the tree's root, so it has no parent and its paths begin below
    // a: "b", not "a.b".
    ptree* copy = ptree_duplicate_tree(a);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent, nullptr);
    EXPECT_STREQ(value_of(copy), "1");
    // Equal text at a different address shows that the dup function made a new value, which the
    // copy can release without touching the source.
    EXPECT_NE(copy->value, a->value);
    EXPECT_EQ(copy->dup_func, dup_value);
    EXPECT_EQ(copy->free_func, free_value);
    EXPECT_EQ(listing(copy, g_names), (lines{"b=2", "b.c=3", "d"}));
    EXPECT_NE(ptree_get_node(copy, "b")->value, ptree_get_node(a, "b")->value);
    EXPECT_TRUE(tarrow_test::parents_consistent(copy));
    ptree_destroy(copy);
    // Listed after the copy is destroyed, so a value shared between the two trees would show up
    // here.
    EXPECT_EQ(list(), (lines{"a=1", "a.b=2", "a.b.c=3", "a.d"}));
}

TEST_F(Ptree, DuplicateTreeFailsOnAValueItCannotCopy)
{
    // A node with a value needs a dup function, a free function and a copy that succeeds. Each
    // case takes away one of these on a.c, while a.b can still be copied, and the whole
    // duplication must fail.
    struct {
        const char* name;
        ptree_dup_func dup;
        ptree_free_func release;
    } cases[] = {
        {"no dup function", nullptr, free_value},
        {"no free function", dup_value, nullptr},
        {"dup refused", dup_refused, free_value},
    };
    for (const auto& test : cases) {
        ptree* tree = ptree_create(nullptr);
        add(tree, "a.b", "1");
        add(tree, "a.c", "2");
        ptree* c = ptree_get_node(tree, "a.c");
        ptree_set_dup_func(c, test.dup);
        ptree_set_free_func(c, test.release);
        EXPECT_EQ(ptree_duplicate_tree(tree), nullptr) << test.name;
        // One case removed the free function; putting it back lets the tree release the value
        // without a report.
        ptree_set_free_func(c, free_value);
        ptree_destroy(tree);
    }
    // A valueless node needs no functions.
    ptree* bare = ptree_create(nullptr);
    ASSERT_NE(ptree_add_node(bare, "a.b", nullptr), nullptr);
    ptree* copy = ptree_duplicate_tree(bare);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(listing(copy, g_names), (lines{"a", "a.b"}));
    ptree_destroy(copy);
    ptree_destroy(bare);
}

TEST_F(Ptree, DuplicateChildrenMergesCopiesAndLeavesValuesAlone)
{
    ptree* source = add(root, "s", "own");
    add(root, "s.a", "1");
    add(root, "s.b.c", "2");
    ptree* destination = add(root, "d", "keep");
    add(root, "d.x", "3");

    // Children of s become children of d beside the existing x. The value "own" of s itself is not
    // carried over, so d keeps "keep".
    EXPECT_EQ(ptree_duplicate_children_into_existing_node(destination, source), 1);
    EXPECT_EQ(listing(destination, g_names), (lines{"a=1", "b", "b.c=2", "x=3"}));
    EXPECT_STREQ(value_of(destination), "keep");
    EXPECT_EQ(destination->free_func, free_value);
    EXPECT_NE(ptree_get_node(destination, "a")->value, ptree_get_node(source, "a")->value);
    EXPECT_TRUE(tarrow_test::parents_consistent(root));
    EXPECT_EQ(listing(source, g_names), (lines{"a=1", "b", "b.c=2"}));
}

TEST_F(Ptree, DuplicateChildrenIsAllOrNothing)
{
    ptree* source = add(root, "s");
    add(root, "s.a", "1");
    add(root, "s.b", "2");
    add(root, "s.c", "3");
    // The node whose dup function is switched per case. In the last case the keys do not clash,
    // and this refused copy alone must make the merge fail.
    ptree* refusing = add(root, "s.d", "4");
    // The existing entry is the path added to the destination beforehand; it clashes with a source
    // key when its last segment is a or b. The other source keys are free, so a merge that stopped
    // halfway would leave extra children behind.
    struct {
        const char* name;
        const char* existing;
        bool refuse_copy;
    } cases[] = {
        {"key taken", "d.b", false},
        {"first key taken", "d.a", false},
        {"copy refused", "d.x", true},
    };
    for (const auto& test : cases) {
        ptree* destination = add(root, "d");
        add(root, test.existing, "old");
        // Set in both directions on every round, so the result does not depend on the order of the
        // cases.
        ptree_set_dup_func(refusing, test.refuse_copy ? dup_refused : dup_value);
        const lines before = listing(destination, g_names);
        const uint32_t children_before = destination->children.count;
        EXPECT_EQ(ptree_duplicate_children_into_existing_node(destination, source), 0) << test.name;
        ASSERT_EQ(destination->children.count, children_before) << test.name;
        EXPECT_EQ(listing(destination, g_names), before) << test.name;
        EXPECT_TRUE(tarrow_test::parents_consistent(destination)) << test.name;
        // Destroying d also detaches it from the root, so the next round can add a fresh d.
        ptree_destroy(destination);
    }
}

TEST_F(Ptree, DuplicateChildrenOfANodeIntoItselfFailsOnItsOwnKeys)
{
    ptree* a = add(root, "a");
    add(root, "a.b", "1");
    // The only child key, b, is already present in the destination, since source and destination
    // are one node. It fails like any other taken key and changes nothing.
    EXPECT_EQ(ptree_duplicate_children_into_existing_node(a, a), 0);
    EXPECT_EQ(list(), (lines{"a", "a.b=1"}));
    // The destination may lie inside the source: the copy is taken first.
    ptree* inner = add(root, "a.c");
    // The copy is made while a.c is still empty, so the result holds a.c.b and an empty a.c.c and
    // goes no deeper. Copying straight into the live tree could keep meeting its own new nodes.
    EXPECT_EQ(ptree_duplicate_children_into_existing_node(inner, a), 1);
    EXPECT_EQ(list(), (lines{"a", "a.b=1", "a.c", "a.c.b=1", "a.c.c"}));
}

TEST_F(Ptree, NodeIsChildOfSearchesTheWholeSubtree)
{
    ptree* a = add(root, "a");
    ptree* c = add(root, "a.b.c");
    ptree* x = add(root, "x");
    // A node does not count as its own child, so {a, a} and {root, root} give 0. The relation also
    // runs one way: c lies below a, but a does not lie below c.
    struct {
        const ptree* node;
        const ptree* ancestor;
        int expected;
    } cases[] = {
        {c, a, 1}, {c, root, 1}, {a, root, 1}, {a, a, 0}, {root, root, 0}, {a, c, 0}, {x, a, 0}, {root, a, 0},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(ptree_node_is_child_of(test.node, test.ancestor), test.expected);
    }
}

TEST_F(Ptree, SetParentRefusesCyclesAndTakenKeys)
{
    ptree* a = add(root, "a");
    ptree* c = add(root, "a.b.c");
    add(root, "x.y", "1");
    ptree* x = ptree_get_node(root, "x");
    const lines before = list();
    // The first three moves would place a node inside its own subtree and cut it off from the
    // root. The last asks for the place a already has; its key is taken, by a itself, so the call
    // returns 0 and is not treated as a successful move.
    struct {
        const char* name;
        ptree* node;
        ptree* parent;
        const char* key;
    } cases[] = {
        {"itself", a, a, "k"},
        {"own descendant", a, c, "k"},
        {"own child", a, ptree_get_node(root, "a.b"), "k"},
        {"key taken", a, x, "y"},
        {"same key under the same parent", a, root, "a"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(ptree_set_parent(test.node, test.parent, test.key), 0) << test.name;
        EXPECT_EQ(list(), before) << test.name;
    }
    EXPECT_EQ(a->parent, root);
}

TEST_F(Ptree, SetParentMovesRenamesAndDetaches)
{
    ptree* b = add(root, "a.b", "1");
    ptree* x = add(root, "x");

    ASSERT_EQ(ptree_set_parent(b, x, "n"), 1);
    EXPECT_EQ(b->parent, x);
    // The old parent a stays although it now has neither a value nor children: moving a node does
    // not prune what it leaves.
    EXPECT_EQ(list(), (lines{"a", "x", "x.n=1"}));

    // Renaming under the same parent drops the old entry whichever key sorts first.
    for (const char* key : {"a", "z", "p", "b"}) {
        // Each round renames from the key of the round before, starting at n, so the new entry
        // lands before the old one in some rounds and after it in others. One entry must remain
        // either way, with the value still attached.
        ASSERT_EQ(ptree_set_parent(b, x, key), 1) << key;
        EXPECT_EQ(listing(x, g_names), lines{std::string(key) + "=1"}) << key;
    }

    ASSERT_EQ(ptree_set_parent(b, nullptr, nullptr), 1);
    EXPECT_EQ(b->parent, nullptr);
    EXPECT_EQ(x->children.count, 0u);
    // Detaching a node that has no parent succeeds and changes nothing.
    EXPECT_EQ(ptree_set_parent(b, nullptr, nullptr), 1);

    // Puts the detached node back under the root, which also means TearDown will release it.
    ASSERT_EQ(ptree_set_parent(b, root, "q"), 1);
    EXPECT_EQ(list(), (lines{"a", "q=1", "x"}));
    EXPECT_TRUE(tarrow_test::parents_consistent(root));
}

TEST_F(Ptree, PrintIndentsEachNodeByItsDepth)
{
    add(root, "a.b.c");
    add(root, "a.d");
    add(root, "x");
    // Depth is counted from the node passed in, which prints no indent itself, at four spaces a
    // level. From the root that is 4 * 9 = 36 spaces; from a, with b and d at 1 and c at 2, it is
    // 4 * 4 = 16. The expected output is nothing but these spaces.
    struct {
        const char* path;
        size_t spaces;
    } cases[] = {
        // a at 1, b at 2, c at 3, d at 2, x at 1.
        {"", 4 * (1 + 2 + 3 + 2 + 1)},
        {"a", 4 * (1 + 2 + 1)},
        {"a.b", 4},
        {"a.b.c", 0},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(tarrow_test::capture_stdout([&] { ptree_print(ptree_get_node(root, test.path)); }),
                  std::string(test.spaces, ' '))
            << test.path;
    }
}

TEST_F(Ptree, GetRootClimbsToTheTop)
{
    ptree* c = add(root, "a.b.c");
    EXPECT_EQ(ptree_get_root(c), root);
    // A node without a parent is its own root, so the climb ends at once and does not return null.
    EXPECT_EQ(ptree_get_root(root), root);
}

} // namespace
