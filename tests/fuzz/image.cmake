# Image files as the renderer decodes them for sprites, fed raw bytes.
tarrow_add_fuzzer(image SOURCES fuzz_image.cpp LIBS renderer_gl_logic)
# Blocks come filled with 0xFF, so a read of memory the decoder never wrote
# takes the same wrong turn in every run (a never-defined JPEG Huffman table
# then indexes past its arrays); the decoder's harmless undefined behaviour
# is listed in image.ubsan.supp, and anything else stops the run.
set_tests_properties(FuzzImage.ReplaysTheRegressions FuzzImage.FuzzesTheCorpus PROPERTIES ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:malloc_fill_byte=255:max_malloc_fill_size=32768;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=${CMAKE_CURRENT_SOURCE_DIR}/image.ubsan.supp")
