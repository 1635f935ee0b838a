/* The cells of the window a frame draws on; see resolve_cells.h. */
#include "resolve_cells.h"

#include <math.h>
#include <string.h>

namespace {

constexpr uint32_t k_words_per_row = k_resolve_cells_max / 64;
constexpr double k_reach = 2.0; /* pixels past a primitive's box it may touch */

uint64_t* row_of(resolve_cells* cells, uint32_t row) { return cells->bits + row * k_words_per_row; }

const uint64_t* row_of(const resolve_cells* cells, uint32_t row) { return cells->bits + row * k_words_per_row; }

/* The bits set in a word. Written out: without the popcnt instruction,
 * which x86-64's baseline lacks, the builtin is a call into libgcc. */
uint32_t bits_in(uint64_t word)
{
    word -= (word >> 1) & 0x5555555555555555u;
    word = (word & 0x3333333333333333u) + ((word >> 2) & 0x3333333333333333u);
    word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<uint32_t>((word * 0x0101010101010101u) >> 56);
}

/* The first column at or after column in [column, columns) of a row whose
 * bit is set (want true) or clear (want false); columns when there is none. */
uint32_t next_column(const uint64_t* row, uint32_t column, uint32_t columns, bool want)
{
    while (column < columns) {
        const uint64_t word = want ? row[column / 64] : ~row[column / 64];
        const uint64_t ahead = word & (~uint64_t{0} << (column % 64));
        if (ahead != 0) {
            const uint32_t found = (column & ~63u) + static_cast<uint32_t>(__builtin_ctzll(ahead));
            return found < columns ? found : columns;
        }
        column = (column & ~63u) + 64;
    }
    return columns;
}

/* The cells [first, last] of an axis of pixels pixels that the window-space
 * span [low, high] can reach; false when it reaches none. */
bool cell_span(float low, float high, uint32_t pixels, uint32_t* first, uint32_t* last)
{
    const double from = (static_cast<double>(low) + 1.0) * 0.5 * pixels - k_reach;
    const double to = (static_cast<double>(high) + 1.0) * 0.5 * pixels + k_reach;
    if (to < 0.0 || from >= static_cast<double>(pixels)) {
        return false;
    }
    const double first_pixel = from < 0.0 ? 0.0 : floor(from);
    const double last_pixel = to >= static_cast<double>(pixels) ? pixels - 1.0 : floor(to);
    *first = static_cast<uint32_t>(first_pixel) / k_resolve_cell;
    *last = static_cast<uint32_t>(last_pixel) / k_resolve_cell;
    return true;
}

/* Sets columns [first, last] of a row; returns how many were not set. */
uint32_t set_columns(uint64_t* row, uint32_t first, uint32_t last)
{
    uint32_t added = 0;
    for (uint32_t word = first / 64; word <= last / 64; ++word) {
        const uint32_t low = word == first / 64 ? first % 64 : 0;
        const uint32_t high = word == last / 64 ? last % 64 : 63;
        const uint64_t mask = (high == 63 ? ~uint64_t{0} : (uint64_t{1} << (high + 1)) - 1) & ~((uint64_t{1} << low) - 1);
        const uint64_t fresh = mask & ~row[word];
        added += fresh == mask ? high - low + 1 : bits_in(fresh); /* a whole run is new, mostly */
        row[word] |= mask;
    }
    return added;
}

/* A frame marked past k_resolve_cells_most is resolved whole. */
void check_most(resolve_cells* cells)
{
    const uint64_t cells_in_all = static_cast<uint64_t>(cells->columns) * cells->rows;
    if (static_cast<uint64_t>(cells->marked) * 256 > cells_in_all * k_resolve_cells_most) {
        cells->whole = true;
    }
}

}

void resolve_cells_begin(resolve_cells* cells, uint32_t width, uint32_t height)
{
    cells->width = width;
    cells->height = height;
    cells->columns = (width + k_resolve_cell - 1) / k_resolve_cell;
    cells->rows = (height + k_resolve_cell - 1) / k_resolve_cell;
    cells->marked = 0;
    cells->whole = width == 0 || height == 0 || cells->columns > k_resolve_cells_max || cells->rows > k_resolve_cells_max;
    if (!cells->whole) {
        memset(cells->bits, 0, sizeof(uint64_t) * k_words_per_row * cells->rows);
    }
}

void resolve_cells_mark(resolve_cells* cells, float x0, float y0, float x1, float y1)
{
    if (cells->whole) {
        return;
    }
    if (!(isfinite(x0) && isfinite(y0) && isfinite(x1) && isfinite(y1))) {
        cells->whole = true;
        return;
    }
    uint32_t first_column = 0;
    uint32_t last_column = 0;
    uint32_t first_row = 0;
    uint32_t last_row = 0;
    if (!cell_span(fminf(x0, x1), fmaxf(x0, x1), cells->width, &first_column, &last_column) ||
        !cell_span(fminf(y0, y1), fmaxf(y0, y1), cells->height, &first_row, &last_row)) {
        return; /* wholly outside the window */
    }
    for (uint32_t row = first_row; row <= last_row; ++row) {
        cells->marked += set_columns(row_of(cells, row), first_column, last_column);
    }
    check_most(cells);
}

void resolve_cells_merge(resolve_cells* cells, const resolve_cells* from)
{
    if (cells->whole) {
        return;
    }
    if (from->whole || from->width != cells->width || from->height != cells->height) {
        cells->whole = true;
        return;
    }
    uint32_t marked = 0;
    for (uint32_t i = 0; i < k_words_per_row * cells->rows; ++i) {
        cells->bits[i] |= from->bits[i];
        marked += bits_in(cells->bits[i]);
    }
    cells->marked = marked;
    check_most(cells);
}

void resolve_box_add(resolve_box* box, float x, float y)
{
    if (!isfinite(x) || !isfinite(y)) {
        box->finite = false;
        return;
    }
    box->x0 = fminf(box->x0, x);
    box->y0 = fminf(box->y0, y);
    box->x1 = fmaxf(box->x1, x);
    box->y1 = fmaxf(box->y1, y);
}

void resolve_cells_mark_box(resolve_cells* cells, const resolve_box* box)
{
    if (!box->finite) {
        cells->whole = true; /* no box holds it */
    } else if (box->x0 <= box->x1) {
        resolve_cells_mark(cells, box->x0, box->y0, box->x1, box->y1);
    }
}

void resolve_cells_mark_all(resolve_cells* cells) { cells->whole = true; }

bool resolve_cells_whole(const resolve_cells* cells) { return cells->whole; }

uint32_t resolve_cells_rects(const resolve_cells* cells, resolve_rect* out, uint32_t room)
{
    if (cells->whole) {
        return UINT32_MAX;
    }
    /* The rectangles that reach the row below the current one, by column. */
    uint32_t open[k_resolve_cells_max / 2 + 1];
    uint32_t next[k_resolve_cells_max / 2 + 1];
    uint32_t open_count = 0;
    uint32_t count = 0;
    for (uint32_t row = 0; row < cells->rows; ++row) {
        const uint32_t top = row * k_resolve_cell;
        const uint32_t height = (top + k_resolve_cell > cells->height ? cells->height : top + k_resolve_cell) - top;
        uint32_t next_count = 0;
        uint32_t j = 0;
        const uint64_t* bits = row_of(cells, row);
        uint32_t column = next_column(bits, 0, cells->columns, true);
        while (column < cells->columns) {
            const uint32_t end = next_column(bits, column, cells->columns, false); /* past the run */
            const uint32_t x = column * k_resolve_cell;
            const uint32_t right = end * k_resolve_cell > cells->width ? cells->width : end * k_resolve_cell;
            while (j < open_count && out[open[j]].x < x) {
                ++j;
            }
            if (j < open_count && out[open[j]].x == x && out[open[j]].width == right - x) {
                out[open[j]].height += height;
                next[next_count++] = open[j++];
            } else {
                if (count == room) {
                    return UINT32_MAX;
                }
                out[count] = resolve_rect{x, top, right - x, height};
                next[next_count++] = count++;
            }
            column = next_column(bits, end, cells->columns, true);
        }
        memcpy(open, next, sizeof(uint32_t) * next_count);
        open_count = next_count;
    }
    return count;
}
