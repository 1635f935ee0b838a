# Font files as the renderer reads them for text groups, fed raw bytes. The
# demo's font joins the corpus, so real tables (hinting, kerning, ligatures)
# are mutated too, besides the tiny fonts of corpus/font. It is taken from
# the system, as game/ copies it: the fuzz build has no game/ to copy it in.
# Any block past 128 MB fails the run: a glyph load may take 64 MiB plus four
# times the file, and nothing else comes near it.
tarrow_add_fuzzer(font SOURCES fuzz_font.cpp LIBS renderer_gl_logic FLAGS -malloc_limit_mb=128)
set(demo_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
if(EXISTS ${demo_font})
    file(COPY ${demo_font} DESTINATION ${CMAKE_CURRENT_BINARY_DIR}/corpus/font)
endif()
