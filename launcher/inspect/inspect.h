// The inspector's run: the plugins a settings file lists, initialised only
// (plugin_init, never plugin_start, so no window opens), their services and
// events printed, then everything unloaded again.
#ifndef TARROW_INSPECT_INSPECT_H
#define TARROW_INSPECT_INSPECT_H

#include <stdio.h>

// Name of the inspector's own log lines.
#define INSPECT_NAME "inspect"

enum class inspect_format { text, json };

// Reads the settings file set with init_set_config_file (the launcher's
// reading: "plugins", "plugin_directory", "frame_rate"), creates the game
// "localhost", has the framework open, check and initialise the listed
// plugins without starting them (plugins_init_from_yaml: the launcher's
// search folders, trust and version checks and messages), writes the
// listing to out, then destroys the game, which deinitialises the plugins
// in reverse order and closes their modules. Needs init() first. 0 on
// success; 1 (logged) when the settings list no plugins or do not load, or
// a plugin cannot be loaded (those done are undone, nothing is written).
int inspect_run(inspect_format format, FILE* out);

#endif
