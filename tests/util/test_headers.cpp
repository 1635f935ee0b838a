// Compiles every public header of the utility library as C++ and checks that
// a C caller links against the exported names.
#include "tarrow/dynamic_call.h"
#include "tarrow/export.h"
#include "tarrow/hash.h"
#include "tarrow/linked_list.h"
#include "tarrow/map.h"
#include "tarrow/memory.h"
#include "tarrow/ordered_vector.h"
#include "tarrow/platform.h"
#include "tarrow/ptree.h"
#include "tarrow/string.h"
#include "tarrow/unordered_vector.h"
#include "tarrow/yaml.h"

extern "C" int headers_c_hash_abc(void);

int main() { return headers_c_hash_abc() ? 0 : 1; }
