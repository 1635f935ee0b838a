// The doubly linked list of pointers: push and pop at the tail, removal of
// any node. Nodes are owned by the list, the data they point to is not.
#include "tarrow/linked_list.h"

#include <stdio.h>
#include <stdlib.h>

#include "tarrow/memory.h" // memory_malloc

extern "C" {

TARROW_API list* list_create(void)
{
    // Memory comes from memory_malloc, so the fault injector can fail this step; the caller then
    // gets null.
    list* l = static_cast<list*>(memory_malloc(sizeof(list)));
    if (l != nullptr) {
        list_init_list(l);
    }
    return l;
}

// Overwrites the fields without freeing anything, so a list that still has nodes must go through
// list_clear instead.
TARROW_API void list_init_list(list* l)
{
    l->count = 0;
    l->tail = nullptr;
    l->head = nullptr;
}

TARROW_API void list_clear(list* l)
{
    list_node* node = l->head;
    while (node != nullptr) {
        // The link is read before the free, because the node cannot be touched afterwards.
        list_node* next = node->next;
        free(node);
        node = next;
    }
    list_init_list(l);
}

TARROW_API void list_destroy(list* l)
{
    if (l != nullptr) {
        list_clear(l);
        free(l);
    }
}

TARROW_API list_node* list_push(list* l, void* data)
{
    list_node* node = static_cast<list_node*>(memory_malloc(sizeof(list_node)));
    if (node == nullptr) {
        fputs("malloc() failed in list_push() -- not enough memory\n", stderr);
        return nullptr;
    }
    node->prev = l->tail;
    node->next = nullptr;
    node->data = data;
    // A null tail means the list was empty, so the new node becomes its head too.
    if (l->tail != nullptr) {
        l->tail->next = node;
    } else {
        l->head = node;
    }
    l->tail = node;
    ++l->count;
    return node;
}

// The node must belong to l, which is not checked: its neighbours, or the head and tail, are
// relinked and the count drops. A null node is accepted, which lets list_pop return null on an
// empty list.
TARROW_API void* list_erase_node(list* l, list_node* node)
{
    if (node == nullptr) {
        return nullptr;
    }
    if (node->prev != nullptr) {
        node->prev->next = node->next;
    } else {
        l->head = node->next;
    }
    if (node->next != nullptr) {
        node->next->prev = node->prev;
    } else {
        l->tail = node->prev;
    }
    --l->count;
    void* data = node->data;
    free(node);
    return data;
}

TARROW_API void* list_pop(list* l) { return list_erase_node(l, l->tail); }

// Removes just the first match from the head, and returns at once because the loop's step would
// read the freed node.
TARROW_API int list_erase_element(list* l, void* data)
{
    for (list_node* node = l->head; node != nullptr; node = node->next) {
        if (node->data == data) {
            list_erase_node(l, node);
            return 1;
        }
    }
    return 0;
}
}
