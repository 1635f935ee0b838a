# Property tree and YAML documents: behaviour against the shared library, and
# every allocation failure forced through the allocation hook.
tarrow_add_gtest(util_ptree_yaml_tests
    SOURCES test_ptree.cpp test_yaml.cpp
    LIBS tarrow_util
    LABELS util)

tarrow_add_gtest(util_ptree_yaml_fault_tests
    SOURCES test_ptree_yaml_faults.cpp
    LIBS tarrow_util
    LABELS util)
