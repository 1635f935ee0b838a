# The UTF-8 decoder of menu captions and the text services, fed raw bytes.
tarrow_add_fuzzer(utf8 SOURCES fuzz_utf8.cpp LIBS plugin_common)
