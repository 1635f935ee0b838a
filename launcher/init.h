// Start-up and shut-down of the launcher: the layers, the settings file and
// the game set-up.
#ifndef TARROW_LAUNCHER_INIT_H
#define TARROW_LAUNCHER_INIT_H

#include <stdint.h>

#include "quenby/quenby.h" // game
#include "tarrow/ptree.h"

// The settings document of the last init_game; it stays loaded for the life
// of the process (destroyed and reset to null only when the plugins fail).
extern ptree* g_settings_doc;

// Keeps the memory a frame frees in the process for the next frame: blocks
// of up to 32 MiB come from the heap, whose top goes back to the kernel only
// past 64 MiB free. The GL driver allocates and frees its bins (megabytes in
// a big scene) every frame; under glibc's defaults the heap's top would be
// handed back and faulted in again, zeroed, every frame. Cannot fail.
void init_keep_frame_memory();
// init_keep_frame_memory, memory_init, yaml_init, game_init; returns 1.
int init();
// The settings file init_game reads; null restores "cfg/settings.yml". The
// text is not copied and must stay valid.
void init_set_config_file(const char* path);
// The server address of --connect, or null for none (the default). With one
// the host game is filed the setting "net.connect" for the net plugin, and
// no in-process client game is made. The text is not copied.
void init_set_connect(const char* address);
// What init_read_settings found.
enum class settings_status {
    listed,      // a document with a "plugins" node
    none_listed, // a document without one
    unloaded     // no document: the file is missing, not a regular file, or did not load
};
// Reads the settings file into g_settings_doc (the caller's to destroy) and
// applies its "frame_rate" and "plugin_directory" to host; sets *plugins to
// the "plugins" node, or null. Only a regular file is opened. Every outcome
// but listed is logged for host: "was not found" only when nothing is at the
// path, else why the file could not be loaded (the YAML layer's reason with
// line and column when it gives one). Starts no plugin.
settings_status init_read_settings(game* host, ptree** plugins);
// Creates "localhost" (filed the setting "server" = "true" in server mode,
// and "net.connect" when init_set_connect gave one), loads the settings and
// the plugins they list, loads the start menu, and unless server is set or
// a server address is given creates "localclient" connected to "localhost". True when the run loop may start; false when the game could
// not be set up or no plugin was loaded (a missing or unloadable settings
// file, no "plugins", an empty list), which would leave a loop that never
// ends. Catches SIGINT and SIGTERM if main has not: after one, start-up goes
// no further and true lets the loop end the game at once, in order.
bool init_game(uint8_t server);
// game_deinit, yaml_deinit, memory_deinit.
void deinit();

#endif
