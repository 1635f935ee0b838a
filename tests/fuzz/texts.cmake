# A text group's gather and what its uploads send (GL-free), fed arbitrary
# runs of text changes, page moves and failed allocations.
tarrow_add_fuzzer(texts SOURCES fuzz_texts.cpp LIBS renderer_gl_logic)
target_include_directories(fuzz_texts PRIVATE ${PROJECT_SOURCE_DIR}/tests/renderer_gl ${PROJECT_SOURCE_DIR}/tests/support)
