/* The text-group registry and membership: which text objects a group owns,
 * and the quads of the visible ones gathered into one buffer. */
#include "text_group.h"

#include <stdlib.h>
#include <string.h> /* memcpy */

#include <algorithm> /* std::min */

#include "2d_layout.h" /* colour_from_word */
#include "glob.h"
#include "tarrow/memory.h" /* memory_calloc */
#include "text.h"
#include "text_layout.h"
#include "text_wrapper.h"

// Keeps groups under numeric ids and turns the visible texts of a group into one batch of quads
// sorted by atlas page. Adding, removing or changing a text only sets the group's dirty flag;
// text_group_gather then lays stale texts out again and records pieces, colours, indices and one
// range per page that has quads. text_group_write follows the recorded pieces to copy the
// vertices, so it has to run after a gather and before any of those texts is laid out again or
// destroyed. Vertices and colours run in parallel: entry n of one belongs to entry n of the other.
map g_text_groups = {sizeof(map_entry), 0, 0, nullptr};

namespace {

// Starts at 1 because text_group_register returns 0 for failure.
uint32_t guid = 1;

text** texts_of(const text_group* group) { return static_cast<text**>(group->texts.data); }

/* Takes the text's quads of one page into the gather: notes the piece and
 * counts in its vertices in its colour; 0 without memory, with nothing
 * taken. Notes in colours_changed whether a colour differs from what the
 * storage held at its place: the colours are uploaded again only then. The
 * indices are written after the gather. */
int append_text(text_group* group, const text* t, uint32_t page)
{
    const uint32_t quads = t->vertices.count / 4;
    const uint32_t colour = text_colour_bytes(t->colour);
    const text_piece piece = {t, page};
    if (ordered_vector_push(&group->pieces, &piece) == 0) {
        return 0;
    }
    // Equals the colour count too, since a gather resets both to 0 and each quad adds four to
    // both; the rollback below can therefore restore both from this one value.
    const uint32_t base = group->vertex_count;
    for (uint32_t q = 0; q < quads; ++q) {
        if (!text_quad_in_page(t, q, page)) {
            continue;
        }
        const uint32_t held = group->colours.capacity;
        uint32_t* colours = static_cast<uint32_t*>(text_vector_extend(&group->colours, 4));
        if (colours == nullptr) {
            group->vertex_count = base;
            group->colours.count = base;
            ordered_vector_pop(&group->pieces);
            return 0;
        }
        for (uint32_t i = 0; i < 4; ++i) {
            // Storage that has just grown holds no earlier colours to compare with at the new
            // places, so growth alone counts as a change. The flag is only ever raised here, and
            // stays up over several gathers until text_group_colours_upload takes it.
            group->colours_changed |= held != group->colours.capacity || colours[i] != colour ? 1 : 0;
            colours[i] = colour;
        }
        group->vertex_count += 4;
    }
    return 1;
}

/* Sets the indices to the two triangles of each gathered quad. They depend
 * only on the quad count (every quad's four vertices follow the last's), so
 * the pattern written once stays in the storage and only quads past it are
 * written. 0 without memory. */
int index_quads(text_group* group)
{
    const uint32_t quads = group->vertex_count / 4;
    // With 3 quads indexed before and 5 now, the count starts at 18 and only quads 3 and 4 are
    // written. With 2 now, nothing is written, and indexed_quads stays 3 so that a later growth
    // can reuse the third.
    group->indices.count = std::min(group->indexed_quads, quads) * 6;
    for (uint32_t q = group->indices.count / 6; q < quads; ++q) {
        uint16_t* to = static_cast<uint16_t*>(text_vector_extend(&group->indices, 6));
        if (to == nullptr) {
            return 0;
        }
        text_quad_indices(q, to);
        group->indexed_quads = q + 1;
    }
    group->indices.count = quads * 6;
    return 1;
}

/* The quads of the text that lie in page. */
uint32_t quads_in_page(const text* t, uint32_t page)
{
    uint32_t count = 0;
    for (uint32_t q = 0; q < t->vertices.count / 4; ++q) {
        count += text_quad_in_page(t, q, page) ? 1 : 0;
    }
    return count;
}

}

// A text whose page list is shorter than its quad count is taken to lie wholly on page 0.
bool text_quad_in_page(const text* t, uint32_t q, uint32_t page)
{
    const uint32_t* pages = t->pages.count >= t->vertices.count / 4 ? static_cast<const uint32_t*>(t->pages.data)
                                                                     : nullptr;
    return (pages != nullptr ? pages[q] : 0) == page;
}

// Keeps the bytes in the order line_colour has them in memory, so that four vertices' colours can
// be stored and compared as plain words.
uint32_t text_colour_bytes(uint32_t colour)
{
    const line_colour rgba = colour_from_word(colour);
    static_assert(sizeof rgba == sizeof(uint32_t));
    uint32_t bytes = 0;
    memcpy(&bytes, &rgba, sizeof bytes);
    return bytes;
}

void text_group_list_init(void) { map_init_map(&g_text_groups); }

void text_group_list_release(void) { map_clear_free(&g_text_groups); }

text_group* text_group_alloc(game* log_game)
{
    text_group* group = static_cast<text_group*>(memory_calloc(1, sizeof(text_group)));
    if (group == nullptr) {
        llog_critical_use_no_memory("malloc() failed in [renderer_gl] text_group_create() - not enough memory");
        return nullptr;
    }
    map_init_map(&group->glyphs);
    unordered_vector_init_vector(&group->texts, sizeof(text*));
    ordered_vector_init_vector(&group->pieces, sizeof(text_piece));
    ordered_vector_init_vector(&group->indices, sizeof(uint16_t));
    ordered_vector_init_vector(&group->colours, sizeof(uint32_t));
    ordered_vector_init_vector(&group->ranges, sizeof(text_draw_range));
    // Page 0 exists from the start; with a count of 0 the gather would visit no page.
    group->page_count = 1;
    group->log_game = log_game;
    return group;
}

// The id is used up only when the insert succeeds, so a failed call leaves the same id for the
// next one.
uint32_t text_group_register(text_group* group)
{
    if (map_insert(&g_text_groups, guid, group) == 0) {
        return 0;
    }
    return guid++;
}

text_group* text_group_unregister(uint32_t id) { return static_cast<text_group*>(map_erase(&g_text_groups, id)); }

text_group* text_group_get(uint32_t id) { return static_cast<text_group*>(map_find(&g_text_groups, id)); }

// Reports failure only by leaving t->group unset, which text_create checks. A text already in the
// group is left as it is, without marking the group.
void text_group_add_text_object(text_group* group, text* t)
{
    text** items = texts_of(group);
    for (uint32_t i = 0; i < group->texts.count; ++i) {
        if (items[i] == t) {
            return;
        }
    }
    if (unordered_vector_push(&group->texts, &t) == 0) {
        return;
    }
    t->group = group;
    group->dirty = 1;
}

void text_group_remove_text_object(text_group* group, text* t)
{
    text** items = texts_of(group);
    for (uint32_t i = 0; i < group->texts.count; ++i) {
        if (items[i] == t) {
            unordered_vector_erase_index(&group->texts, i);
            break;
        }
    }
    group->dirty = 1;
}

void text_group_inform_updated_text_object(text_group* group) { group->dirty = 1; }

void text_group_release_buffers(text_group* group)
{
    ordered_vector_clear_free(&group->pieces);
    ordered_vector_clear_free(&group->indices);
    ordered_vector_clear_free(&group->colours);
    ordered_vector_clear_free(&group->ranges);
}

void text_group_release_glyphs(text_group* group)
{
    for (uint32_t i = 0; i < group->glyphs.count; ++i) {
        free(group->glyphs.data[i].value);
    }
    map_clear_free(&group->glyphs);
}

// text_destroy on a text that still had its group would erase it from the very array being walked,
// hence the cleared pointer. The wrapper is told before the text's memory goes.
void text_group_destroy_texts(text_group* group)
{
    text** items = texts_of(group);
    for (uint32_t i = 0; i < group->texts.count; ++i) {
        items[i]->group = nullptr; /* so that it does not leave the group */
        text_wrapper_forget(items[i]);
        text_destroy(items[i]);
    }
    unordered_vector_clear_free(&group->texts);
}

void text_group_gather(text_group* group)
{
    group->vertex_count = 0;
    ordered_vector_clear(&group->pieces);
    ordered_vector_clear(&group->colours);
    ordered_vector_clear(&group->ranges);
    bool cut = false;
    bool short_of_memory = false;
    text** items = texts_of(group);
    // Every layout is settled before the first page is counted, because the counting and the
    // pieces read the vertices and pages a layout produces.
    for (uint32_t i = 0; i < group->texts.count; ++i) {
        if (items[i]->stale != 0 && text_lay_out(items[i]) == 0) {
            /* Absent from this draw rather than drawn in part; laid out
             * again by the next gather. */
            ordered_vector_clear(&items[i]->vertices);
            ordered_vector_clear(&items[i]->indices);
            ordered_vector_clear(&items[i]->pages);
            items[i]->stale = 1;
            short_of_memory = true;
        }
    }
    for (uint32_t page = 0; page < group->page_count; ++page) {
        // Four vertices make six indices: a page starting at vertex 40 and ending at 64 gets first
        // 60 and count 36, which is 6 quads.
        const uint32_t first = group->vertex_count / 4 * 6;
        for (uint32_t i = 0; i < group->texts.count; ++i) {
            const text* t = items[i];
            if (t->visible == 0) {
                continue;
            }
            const uint32_t in_page = quads_in_page(t, page);
            // vertex_count never passes the limit, so the unsigned subtraction cannot wrap. With 8
            // vertices left, a text with 2 quads in this page fits; one with 3 is skipped, while a
            // shorter one after it may still go in.
            if (in_page * 4 > TEXT_MAX_VERTICES - group->vertex_count) {
                cut = true;
                continue;
            }
            if (in_page > 0 && append_text(group, t, page) == 0) {
                short_of_memory = true;
            }
        }
        const text_draw_range range = {page, first, group->vertex_count / 4 * 6 - first};
        if (range.count > 0 && ordered_vector_push(&group->ranges, &range) == 0) {
            short_of_memory = true;
        }
    }
    if (index_quads(group) == 0) {
        /* Without indices for them the quads are not drawn this time. */
        group->vertex_count = group->indices.count / 6 * 4;
        group->colours.count = group->vertex_count;
        ordered_vector_clear(&group->ranges);
        short_of_memory = true;
    }
    if (cut && group->full_reported == 0) {
        LLOG(LLOG_ERROR, group->log_game, RENDERER_GL_NAME,
             "Text group full: its visible texts pass 65536 vertices, the texts beyond are not drawn");
    }
    // Holds the error back while the group stays full; one gather that fits everything arms it
    // again.
    group->full_reported = cut ? 1 : 0;
    if (short_of_memory && group->short_reported == 0) {
        plugin_report_no_memory(RENDERER_GL_NAME, "text_draw");
    }
    group->short_reported = short_of_memory ? 1 : 0;
    // Staying dirty after a shortage makes the next draw try the gather again.
    group->dirty = short_of_memory ? 1 : 0;
}

// storage is the byte size of the buffer the colours were last uploaded to. Fewer colours than
// before still fit: 2000 bytes into 4096 leave storage alone and are written in place if a colour
// changed, else kept. A group still dirty gets a new upload whatever its size.
text_colours_upload text_group_colours_upload(text_group* group, size_t* storage)
{
    const size_t bytes = static_cast<size_t>(group->colours.count) * sizeof(uint32_t);
    const bool changed = group->colours_changed != 0;
    group->colours_changed = 0;
    if (bytes > *storage || *storage == 0 || group->dirty != 0) {
        *storage = bytes;
        return TEXT_COLOURS_ANEW;
    }
    return changed && bytes > 0 ? TEXT_COLOURS_IN_PLACE : TEXT_COLOURS_KEEP;
}

// out needs room for vertex_count vertices. Pieces and quads are walked in the order append_text
// took them, with the same page test, which is what lines each vertex up with its colour.
void text_group_write(const text_group* group, text_vertex* out)
{
    const text_piece* pieces = static_cast<const text_piece*>(group->pieces.data);
    uint32_t written = 0;
    for (uint32_t p = 0; p < group->pieces.count && written < group->vertex_count; ++p) {
        const text* t = pieces[p].t;
        const text_vertex* vertices = static_cast<const text_vertex*>(t->vertices.data);
        for (uint32_t q = 0; q < t->vertices.count / 4 && written < group->vertex_count; ++q) {
            if (text_quad_in_page(t, q, pieces[p].page)) {
                memcpy(out + written, vertices + q * 4, 4 * sizeof(text_vertex));
                written += 4;
            }
        }
    }
}
