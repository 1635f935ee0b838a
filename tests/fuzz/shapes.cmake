# The renderer's shape list and batch (GL-free) fed arbitrary runs of
# operations, checked against what they were given after every sync.
tarrow_add_fuzzer(shapes SOURCES fuzz_shapes.cpp LIBS renderer_gl_logic)
