# The YAML loader fed arbitrary bytes, then the loaded document queried,
# copied, edited and destroyed.
tarrow_add_fuzzer(yaml SOURCES fuzz_yaml.cpp LIBS tarrow_util)
