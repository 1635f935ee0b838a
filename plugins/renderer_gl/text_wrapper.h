/* Text objects as the services see them: 32-bit text ids, numbered from 1
 * and never reused while the module is loaded. */
#ifndef RENDERER_GL_TEXT_WRAPPER_H
#define RENDERER_GL_TEXT_WRAPPER_H

#include <stdint.h>
#include <wchar.h>

#include "tarrow/map.h"

struct glob;
struct text;

/* Text id -> text object, or null for an id whose creation failed. */
extern map g_texts;

/* An empty id table; the id counter keeps running. */
void text_wrapper_init(void);
/* Releases the table; the text objects stay with their groups. */
void text_wrapper_deinit(void);
/* Creates a text in the group with that id and returns its new id. The id
 * is handed out even when no text could be made (unknown group, or out of
 * memory: reported); such an id names nothing. */
uint32_t text_wrapper_create(glob* record, uint32_t group_id, uint8_t centered, float x, float y,
                             const wchar_t* string);
/* Destroys the text with that id and drops the id; unknown ids: nothing. */
void text_wrapper_destroy(uint32_t text_id);
/* The text with that id, or null. */
text* text_wrapper_get(uint32_t text_id);
/* Replaces the string of the text with that id by the UTF-8 text decoded
 * (malformed sequences as U+FFFD; null counts as empty); unknown ids:
 * nothing. Decodes through scratch storage kept until text_wrapper_deinit,
 * so a string changed every frame allocates nothing once it has grown. */
void text_wrapper_set_string_utf8(uint32_t text_id, const char* string);
/* Sets the size of the text with that id in points (its group's size draws
 * it at scale 1); unknown ids and groups made without a size: nothing. */
void text_wrapper_set_size(uint32_t text_id, float points);
/* Drops the id of a text that is about to be destroyed elsewhere. */
void text_wrapper_forget(const text* t);

#endif
