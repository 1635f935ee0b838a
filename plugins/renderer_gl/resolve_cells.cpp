/* The cells of the window a frame draws on; see resolve_cells.h. */
#include "resolve_cells.h"

#include <math.h>
#include <string.h>

namespace {

constexpr uint32_t k_words_per_row = k_resolve_cells_max / 64;
constexpr double k_reach = 2.0; /* pixels past a primitive's box it may touch */

uint64_t* row_of(resolve_cells* cells, uint32_t row) { return cells->bits + row * k_words_per_row; }

const uint64_t* row_of(const resolve_cells* cells, uint32_t row) { return cells->bits + row * k_words_per_row; }

bool cell_set(const resolve_cells* cells, uint32_t row, uint32_t column)
{
    return ((row_of(cells, row)[column / 64] >> (column % 64)) & 1u) != 0;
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
        added += static_cast<uint32_t>(__builtin_popcountll(mask & ~row[word]));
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
        marked += static_cast<uint32_t>(__builtin_popcountll(cells->bits[i]));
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
        for (uint32_t column = 0; column < cells->columns;) {
            if (!cell_set(cells, row, column)) {
                ++column;
                continue;
            }
            uint32_t end = column;
            while (end + 1 < cells->columns && cell_set(cells, row, end + 1)) {
                ++end;
            }
            const uint32_t x = column * k_resolve_cell;
            const uint32_t right = (end + 1) * k_resolve_cell > cells->width ? cells->width : (end + 1) * k_resolve_cell;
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
            column = end + 1;
        }
        memcpy(open, next, sizeof(uint32_t) * next_count);
        open_count = next_count;
    }
    return count;
}
