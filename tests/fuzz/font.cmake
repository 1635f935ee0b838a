# Font files as the renderer reads them for text groups, fed raw bytes. The
# demo's font joins the corpus, so real tables (hinting, kerning, ligatures)
# are mutated too, besides the tiny fonts of corpus/font. It is taken from
# the system, as game/ copies it: the fuzz build has no game/ to copy it in.
tarrow_add_fuzzer(font SOURCES fuzz_font.cpp LIBS renderer_gl_logic)
set(demo_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
if(EXISTS ${demo_font})
    file(COPY ${demo_font} DESTINATION ${CMAKE_CURRENT_BINARY_DIR}/corpus/font)
endif()
