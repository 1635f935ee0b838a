/* A doubly linked list of pointers. The list owns its nodes, never what they
 * point to. Callers walk it by reading head, tail and the nodes directly. */
#ifndef TARROW_LINKED_LIST_H
#define TARROW_LINKED_LIST_H

#include <stdint.h>

#include "tarrow/export.h"

TARROW_BEGIN_C

/* A node stays at its address from list_push until it is removed. */
typedef struct list_node {
    struct list_node* prev; /* null for the head */
    struct list_node* next; /* null for the tail */
    void* data;
} list_node;

/* An empty list has count 0 and null head and tail. */
typedef struct list {
    uint32_t count;
    list_node* tail;
    list_node* head;
} list;

/* Life */
/* A new empty list, released with list_destroy; null without memory. */
TARROW_API list* list_create(void);
/* Makes a caller-provided record an empty list; nodes it held are not freed. */
TARROW_API void list_init_list(list* l);
/* Frees every node, head to tail, then the record (from list_create); null does nothing. */
TARROW_API void list_destroy(list* l);
/* Frees every node, head to tail, leaving the list empty; the record stays. */
TARROW_API void list_clear(list* l);

/* Adding and removing */
/* Appends a node holding data at the tail and yields it; null when the node cannot be allocated,
 * after "malloc() failed in list_push() -- not enough memory" on standard error. */
TARROW_API list_node* list_push(list* l, void* data);
/* Removes the tail node and yields its data, or null when empty. */
TARROW_API void* list_pop(list* l);
/* Unlinks and frees a node of this list and yields its data; a null node yields null. */
TARROW_API void* list_erase_node(list* l, list_node* node);
/* Removes the first node, from the head, whose data is that pointer; 1, or 0 when none is. */
TARROW_API int list_erase_element(list* l, void* data);

TARROW_END_C

#endif
