/* Key names as a settings file gives them ("F12", "P", "PRINT_SCREEN") and
 * the GLFW key codes they stand for. */
#ifndef RENDERER_GL_KEY_NAMES_H
#define RENDERER_GL_KEY_NAMES_H

#include <stdint.h>

/* No key: the setting switches the key off ("none", "off", "no", "false"). */
inline constexpr int32_t k_key_none = -1;
/* A name that is no key this table knows. */
inline constexpr int32_t k_key_unknown = -2;

/* The GLFW key code of name, letters in any case: F1 to F25, A to Z, 0 to
 * 9, SPACE, ESCAPE, ENTER, TAB, BACKSPACE, INSERT, DELETE, HOME, END,
 * PAGE_UP, PAGE_DOWN, PRINT_SCREEN, PAUSE, SCROLL_LOCK; k_key_none for a
 * switch-off word, k_key_unknown for anything else (also null). */
int32_t key_code_from_name(const char* name);

#endif
