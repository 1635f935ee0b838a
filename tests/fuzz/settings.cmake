# The launcher's settings reading fed arbitrary bytes as its settings file;
# no plugin is started, but the input section is read as the input plugin
# reads it.
tarrow_add_fuzzer(settings SOURCES fuzz_settings.cpp LIBS launcher_core input_logic)
