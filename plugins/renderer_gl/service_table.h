/* The renderer's services as one table: name, return type, wrapper and
 * argument types, in registration order. RENDERER_GL_SERVICES(ROW) expands
 * ROW(name, return type, wrapper, argument types...) once per service, so
 * that whatever stands in for the renderer (the menu fuzzer's checking
 * renderer) registers exactly the names and signatures the renderer does. */
#ifndef RENDERER_GL_SERVICE_TABLE_H
#define RENDERER_GL_SERVICE_TABLE_H

/* ROW has to be variadic, since rows such as window_width have no argument types. Nothing
   separates the rows, so ROW brings its own comma or semicolon. The two nested lists are defined
   further down, which works because they are expanded only where this macro is used; their rows
   land before frames_drawn, so a row added to them shifts the ones after. Notes between rows must
   be block comments: a line comment would swallow the continued lines. text_set_string takes only
   a string, while text_set_string_wide and text_set_string_utf8 take a uint32_t first. */
#define RENDERER_GL_SERVICES(ROW)                                                                                   \
    ROW("renderer_gl.window_width", "uint32_t", window_width_wrapper)                                               \
    ROW("renderer_gl.window_height", "uint32_t", window_height_wrapper)                                             \
    ROW("renderer_gl.shapes_2d_begin", "void", shapes_2d_begin_wrapper)                                             \
    ROW("renderer_gl.shapes_2d_end", "uint32_t", shapes_2d_end_wrapper)                                             \
    ROW("renderer_gl.line_2d", "void", line_2d_wrapper, "float", "float", "float", "float", "uint32_t")             \
    ROW("renderer_gl.box_2d", "void", box_2d_wrapper, "float", "float", "float", "float", "uint32_t")               \
    ROW("renderer_gl.shapes_2d_destroy", "void", shapes_2d_destroy_wrapper, "uint32_t")                             \
    ROW("renderer_gl.shapes_2d_show", "void", shapes_2d_show_wrapper, "uint32_t")                                   \
    ROW("renderer_gl.shapes_2d_hide", "void", shapes_2d_hide_wrapper, "uint32_t")                                   \
    ROW("renderer_gl.sprite_create", "uint32_t", sprite_create_wrapper, "char*", "uint16_t", "uint16_t",            \
        "uint16_t")                                                                                                 \
    ROW("renderer_gl.sprite_create_from_memory", "uint32_t", sprite_create_from_memory_wrapper, "unsigned char*",   \
        "uint16_t", "uint16_t", "uint16_t", "uint16_t", "uint16_t")                                                 \
    ROW("renderer_gl.sprite_destroy", "void", sprite_destroy_wrapper, "uint32_t")                                   \
    ROW("renderer_gl.text_group_create", "uint32_t", text_group_create_wrapper, "const char*", "uint32_t")          \
    ROW("renderer_gl.text_group_destroy", "void", text_group_destroy_wrapper, "uint32_t")                           \
    ROW("renderer_gl.text_group_load_character_set", "void", text_group_load_character_set_wrapper, "uint32_t",     \
        "const wchar_t*")                                                                                           \
    ROW("renderer_gl.text_create", "uint32_t", text_create_wrapper, "uint32_t", "char", "float", "float",           \
        "const wchar_t*")                                                                                           \
    ROW("renderer_gl.text_destroy", "void", text_destroy_wrapper, "uint32_t", "uint32_t")                           \
    ROW("renderer_gl.text_set_centered", "void", text_set_centered_wrapper, "uint32_t", "char")                     \
    ROW("renderer_gl.text_set_position", "void", text_set_position_wrapper, "uint32_t", "float", "float")           \
    ROW("renderer_gl.text_set_string", "void", text_set_string_wrapper, "const wchar_t*")                           \
    ROW("renderer_gl.text_show", "void", text_show_wrapper, "uint32_t")                                             \
    ROW("renderer_gl.text_hide", "void", text_hide_wrapper, "uint32_t")                                             \
    /* Filled shapes, after the specified rows. */                                                                  \
    ROW("renderer_gl.fill_box_2d", "void", fill_box_2d_wrapper, "float", "float", "float", "float", "uint32_t")     \
    ROW("renderer_gl.fill_rounded_box_2d", "void", fill_rounded_box_2d_wrapper, "float", "float", "float", "float", \
        "float", "uint32_t")                                                                                        \
    /* The window's: screenshots and fullscreen. */                                                                 \
    ROW("renderer_gl.screenshot", "uint32_t", screenshot_wrapper)                                                   \
    ROW("renderer_gl.window_toggle_fullscreen", "void", window_toggle_fullscreen_wrapper)                           \
    RENDERER_GL_TEXT_SERVICES(ROW)                                                                                  \
    RENDERER_GL_SPRITE_SERVICES(ROW)                                                                                \
    /* The frame's: how many were drawn (frames with nothing new are not). */                                       \
    ROW("renderer_gl.frames_drawn", "uint32_t", frames_drawn_wrapper)                                               \
    ROW("renderer_gl.pixels_resolved", "uint32_t", pixels_resolved_wrapper)

/* Texts that change and Unicode text: appended after the specified rows. */
#define RENDERER_GL_TEXT_SERVICES(ROW)                                                                              \
    ROW("renderer_gl.text_create_utf8", "uint32_t", text_create_utf8_wrapper, "uint32_t", "char", "float", "float", \
        "const char*")                                                                                              \
    ROW("renderer_gl.text_set_string_utf8", "void", text_set_string_utf8_wrapper, "uint32_t", "const char*")        \
    ROW("renderer_gl.text_set_string_wide", "void", text_set_string_wide_wrapper, "uint32_t", "const wchar_t*")     \
    ROW("renderer_gl.text_set_colour", "void", text_set_colour_wrapper, "uint32_t", "uint32_t")                     \
    ROW("renderer_gl.text_set_size", "void", text_set_size_wrapper, "uint32_t", "float")                            \
    ROW("renderer_gl.text_group_set_fallback", "uint32_t", text_group_set_fallback_wrapper, "uint32_t",             \
        "const char*")

/* Sprites for games: placement, look, draw order, sheets and their
 * animation clock. */
#define RENDERER_GL_SPRITE_SERVICES(ROW)                                                                            \
    ROW("renderer_gl.sprite_set_position", "void", sprite_set_position_wrapper, "uint32_t", "float", "float")       \
    ROW("renderer_gl.sprite_set_size", "void", sprite_set_size_wrapper, "uint32_t", "float", "float")               \
    ROW("renderer_gl.sprite_scale", "void", sprite_scale_wrapper, "uint32_t", "float")                              \
    ROW("renderer_gl.sprite_set_rotation", "void", sprite_set_rotation_wrapper, "uint32_t", "float")                \
    ROW("renderer_gl.sprite_set_tint", "void", sprite_set_tint_wrapper, "uint32_t", "uint32_t")                     \
    ROW("renderer_gl.sprite_set_alpha", "void", sprite_set_alpha_wrapper, "uint32_t", "float")                      \
    ROW("renderer_gl.sprite_set_z", "void", sprite_set_z_wrapper, "uint32_t", "int32_t")                            \
    ROW("renderer_gl.sprite_show", "void", sprite_show_wrapper, "uint32_t")                                         \
    ROW("renderer_gl.sprite_hide", "void", sprite_hide_wrapper, "uint32_t")                                         \
    ROW("renderer_gl.sprite_set_loop_a_b", "void", sprite_set_loop_a_b_wrapper, "uint32_t", "uint16_t", "uint16_t") \
    ROW("renderer_gl.sprite_play", "void", sprite_play_wrapper, "uint32_t")                                         \
    ROW("renderer_gl.sprite_loop", "void", sprite_loop_wrapper, "uint32_t")                                         \
    ROW("renderer_gl.sprite_stop", "void", sprite_stop_wrapper, "uint32_t")                                         \
    ROW("renderer_gl.sprite_set_fps", "void", sprite_set_fps_wrapper, "uint32_t", "float")                          \
    ROW("renderer_gl.sprite_set_frame", "void", sprite_set_frame_wrapper, "uint32_t", "uint16_t")                   \
    ROW("renderer_gl.sprite_clone", "uint32_t", sprite_clone_wrapper, "uint32_t")                                   \
    ROW("renderer_gl.sprite_clock_pause", "void", sprite_clock_pause_wrapper, "char")                               \
    ROW("renderer_gl.sprite_clock_advance", "void", sprite_clock_advance_wrapper, "float")

#endif
