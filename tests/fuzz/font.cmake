# Font files as the renderer reads them for text groups, fed raw bytes. The
# demo's font joins the corpus, so real tables (hinting, kerning, ligatures)
# are mutated too, besides the tiny fonts of corpus/font.
tarrow_add_fuzzer(font SOURCES fuzz_font.cpp LIBS renderer_gl_logic)
file(COPY ${PROJECT_SOURCE_DIR}/game/ttf/DejaVuSans.ttf DESTINATION ${CMAKE_CURRENT_BINARY_DIR}/corpus/font)
