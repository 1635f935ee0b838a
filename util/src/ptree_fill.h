// Building a property tree out of key order, for the YAML loader: while a
// tree is being filled, children are appended as they come and found through
// a side table, so a mapping of n keys costs O(n) inserts instead of O(n^2)
// moves; ptree_fill_finish then sorts every node's children once.
#ifndef TARROW_PTREE_FILL_H
#define TARROW_PTREE_FILL_H

#include "tarrow/ptree.h"

// Marks node as being filled: children added below it from now on (and their
// own children) are kept out of order until ptree_fill_finish. Allocates nothing.
void ptree_fill_begin(ptree* node);

// Puts the children of every node below node (node included) in key order and
// drops the side tables; cannot fail. ptree_destroy also drops them.
void ptree_fill_finish(ptree* node);

#endif
