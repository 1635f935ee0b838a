# The launcher's settings reading fed arbitrary bytes as its settings file;
# no plugin is started.
tarrow_add_fuzzer(settings SOURCES fuzz_settings.cpp LIBS launcher_core)
