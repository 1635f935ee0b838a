# The call types and argument vectors fed type names and argument strings
# split from arbitrary lines of text.
tarrow_add_fuzzer(argv SOURCES fuzz_argv.cpp LIBS tarrow_util)
