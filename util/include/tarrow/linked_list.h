/* A doubly linked list of pointers. The list never owns what its nodes point to. */
#ifndef TARROW_LINKED_LIST_H
#define TARROW_LINKED_LIST_H

#include <stdint.h>

#include "tarrow/export.h"

TARROW_BEGIN_C

typedef struct list_node {
    struct list_node* prev;
    struct list_node* next;
    void* data;
} list_node;

typedef struct list {
    uint32_t count;
    list_node* tail;
    list_node* head;
} list;

TARROW_API list* list_create(void);
TARROW_API void list_init_list(list* l);
TARROW_API void list_destroy(list* l);
TARROW_API void list_clear(list* l);
/* Appends at the tail; null when the node cannot be allocated. */
TARROW_API list_node* list_push(list* l, void* data);
/* Removes the tail and yields its data, or null when empty. */
TARROW_API void* list_pop(list* l);
TARROW_API void* list_erase_node(list* l, list_node* node);
TARROW_API int list_erase_element(list* l, void* data);

TARROW_END_C

#endif
