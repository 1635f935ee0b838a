// Tests of the doubly linked list: tail push and pop, link consistency and
// removal of nodes anywhere.
#include <gtest/gtest.h>

#include <vector>

#include "tarrow/linked_list.h"

namespace {

// Only the addresses matter: four distinct data pointers that the list never has to read.
char g_p, g_q, g_r, g_s;

// Walks head to tail checking every back link, the ends and the count.
std::vector<void*> walk(const list* l)
{
    std::vector<void*> out;
    // Null at first because the head's back link must be null. After the loop it is the last node
    // visited, or still null for an empty list, which is what tail must equal.
    const list_node* prev = nullptr;
    for (const list_node* n = l->head; n != nullptr; n = n->next) {
        EXPECT_EQ(n->prev, prev);
        out.push_back(n->data);
        prev = n;
    }
    EXPECT_EQ(l->tail, prev);
    EXPECT_EQ(l->count, out.size());
    return out;
}

class List : public testing::Test {
protected:
    void SetUp() override { l = list_create(); }
    void TearDown() override { list_destroy(l); }

    list* l = nullptr;
};

TEST_F(List, PushAppendsAtTheTail)
{
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(walk(l), std::vector<void*>{});
    list_node* p = list_push(l, &g_p);
    ASSERT_NE(p, nullptr);
    // A single node is both ends of the list.
    EXPECT_EQ(l->head, p);
    EXPECT_EQ(l->tail, p);
    list_node* q = list_push(l, &g_q);
    list_node* r = list_push(l, &g_r);
    EXPECT_EQ(q->prev, p);
    EXPECT_EQ(r->next, nullptr);
    EXPECT_EQ(walk(l), (std::vector<void*>{&g_p, &g_q, &g_r}));
}

TEST_F(List, PopRemovesTheTail)
{
    EXPECT_EQ(list_pop(l), nullptr);
    list_push(l, &g_p);
    list_push(l, &g_q);
    EXPECT_EQ(list_pop(l), &g_q);
    EXPECT_EQ(walk(l), std::vector<void*>{&g_p});
    EXPECT_EQ(list_pop(l), &g_p);
    // Popping the last node must reset both ends; a stale tail would break the push that follows.
    EXPECT_EQ(l->head, nullptr);
    EXPECT_EQ(l->tail, nullptr);
    EXPECT_EQ(l->count, 0u);
    EXPECT_EQ(list_pop(l), nullptr);
    list_push(l, &g_r); // an emptied list takes new nodes
    EXPECT_EQ(walk(l), std::vector<void*>{&g_r});
}

TEST_F(List, NullDataIsANodeLikeAnyOther)
{
    list_push(l, nullptr);
    EXPECT_EQ(l->count, 1u);
    // Null is compared like any other data pointer and does not mean "nothing to erase".
    EXPECT_EQ(list_erase_element(l, nullptr), 1);
    EXPECT_EQ(l->count, 0u);
}

TEST_F(List, EraseElementRemovesOnlyTheFirstMatch)
{
    for (void* d : {&g_p, &g_q, &g_p, &g_r}) {
        list_push(l, d);
    }
    // The data was pushed at positions 0 and 2, and one call removes only position 0, leaving Q,
    // P, R.
    EXPECT_EQ(list_erase_element(l, &g_p), 1);
    EXPECT_EQ(walk(l), (std::vector<void*>{&g_q, &g_p, &g_r}));
    EXPECT_EQ(list_erase_element(l, &g_s), 0);
    EXPECT_EQ(walk(l), (std::vector<void*>{&g_q, &g_p, &g_r}));
}

// Erasing the node at one position of P, Q, R, S.
struct EraseNodeCase {
    // Zero-based index from the head, used to pick the node out of the four pushed.
    int position;
    std::vector<void*> after;
};

class ListEraseNode : public testing::TestWithParam<EraseNodeCase> {};

TEST_P(ListEraseNode, RelinksNeighboursAndEnds)
{
    list* l = list_create();
    std::vector<list_node*> nodes;
    for (void* d : {&g_p, &g_q, &g_r, &g_s}) {
        nodes.push_back(list_push(l, d));
    }
    list_node* victim = nodes[GetParam().position];
    // Read before the erase, as the node must not be used afterwards.
    void* data = victim->data;
    EXPECT_EQ(list_erase_node(l, victim), data);
    EXPECT_EQ(walk(l), GetParam().after);
    list_destroy(l);
}

// Position 0 moves the head and 3 the tail; 1 and 2 join two remaining neighbours.
INSTANTIATE_TEST_SUITE_P(Positions, ListEraseNode,
                         testing::Values(EraseNodeCase{0, {&g_q, &g_r, &g_s}}, EraseNodeCase{1, {&g_p, &g_r, &g_s}},
                                         EraseNodeCase{2, {&g_p, &g_q, &g_s}}, EraseNodeCase{3, {&g_p, &g_q, &g_r}}));

TEST_F(List, ClearEmptiesACallerRecord)
{
    // The record lives on the stack, so it is set up with list_init_list and emptied with
    // list_clear, not created and destroyed.
    list record;
    list_init_list(&record);
    EXPECT_EQ(walk(&record), std::vector<void*>{});
    list_push(&record, &g_p);
    list_push(&record, &g_q);
    list_clear(&record);
    EXPECT_EQ(record.head, nullptr);
    EXPECT_EQ(record.tail, nullptr);
    EXPECT_EQ(record.count, 0u);
    // A cleared record takes new nodes without being initialised again.
    list_push(&record, &g_r);
    EXPECT_EQ(walk(&record), std::vector<void*>{&g_r});
    list_clear(&record);
}

}
