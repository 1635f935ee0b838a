# The launcher's settings reading fed arbitrary bytes as its settings file;
# no plugin is started, but the input, net, window, screenshot and renderer
# sections are read as their plugins read them.
tarrow_add_fuzzer(settings SOURCES fuzz_settings.cpp LIBS launcher_core input_logic net_logic renderer_gl_logic)
