/* Buttons and the click: hit test in ascending element id, then
 * "menu.button_clicked", then the bound service. Listeners and bound
 * services may destroy the clicked button, its screen or its menu: the click
 * re-finds the button by id after the event, and the argument vector of a
 * running call is released only when the call has returned. */
#include "button.h"

#include <stdlib.h>

#include "nav.h"
#include "plugin_arguments.h"
#include "plugin_assets.h" /* asset_exists */
#include "tarrow/dynamic_call.h"
#include "tarrow/map.h"
#include "tarrow/memory.h" /* memory_calloc */
#include "tarrow/string.h"
#include "tarrow_cxx/scope_guard.h"
#include "utf8.h" /* utf8_to_wide: captions are UTF-8 */

/* One bound-service call in progress; chained when a call clicks again. */
struct click_dispatch {
    void** arguments;
    bool orphaned; /* the button went during the call: release afterwards */
    click_dispatch* outer;
};

namespace {

const char* const k_font = "ttf/DejaVuSans.ttf";
/* The fallback for the code points k_font lacks, used when the game has it. */
const char* const k_fallback_font = "ttf/DroidSansFallbackFull.ttf";
const uint32_t k_font_size = 9;
const uint32_t k_box_colour = 0xFFFFFFFFu;

/* Whether a call in the chain runs with the argument vector. */
bool in_use(const click_dispatch* d, void** arguments)
{
    for (; d != nullptr; d = d->outer) {
        if (d->arguments == arguments) {
            return true;
        }
    }
    return false;
}

/* Releases an argument vector now, or leaves it to the outermost call that
 * runs with it. */
void release_arguments(glob* record, service* svc, void** arguments)
{
    if (!in_use(record->dispatch, arguments)) {
        dynamic_call_destroy_argument_vector(svc->type_info, arguments);
        return;
    }
    for (click_dispatch* d = record->dispatch; d != nullptr; d = d->outer) {
        if (d->arguments == arguments) {
            d->orphaned = true;
        }
    }
}

void call_with_id(service* svc, uint32_t id)
{
    void* argv[] = {&id};
    renderer_call(svc, nullptr, argv);
}

void refresh_state(element* e) { button_refresh_state(reinterpret_cast<button*>(e)); }

void report_no_memory() { plugin_report_no_memory(MENU_NAME, "button_create"); }

bool contains(const button* b, float x, float y)
{
    const double cx = b->base.x;
    const double cy = b->base.y;
    const double half_width = static_cast<double>(b->base.width) * 0.5;
    const double half_height = static_cast<double>(b->base.height) * 0.5;
    return x > cx - half_width && x < cx + half_width && y > cy - half_height && y < cy + half_height;
}

}

void button_init(glob* record)
{
    map_init_map(&record->buttons);
    uint32_t size = k_font_size;
    void* create_argv[] = {const_cast<char*>(k_font), &size};
    uint32_t text_group_id = 0;
    renderer_call(record->renderer.text_group_create, &text_group_id, create_argv);
    record->text_group_id = text_group_id;
    void* load_argv[] = {&text_group_id, nullptr};
    renderer_call(record->renderer.text_group_load_character_set, nullptr, load_argv);
    /* Captions in scripts DejaVu Sans lacks (CJK) draw from the fallback
     * font when the game's asset folders hold it and the renderer can use one. */
    if (record->renderer.text_group_set_fallback != nullptr && text_group_id != 0 &&
        asset_exists(record->game, MENU_NAME, k_fallback_font)) {
        void* fallback_argv[] = {&text_group_id, const_cast<char*>(k_fallback_font)};
        renderer_call(record->renderer.text_group_set_fallback, nullptr, fallback_argv);
    }
}

/* Deliberate, though it looks like the wrong order: the text group goes
 * first, so the buttons left lose their texts with it and then make
 * text_destroy calls naming a group that no longer exists. */
void button_deinit(glob* record)
{
    uint32_t text_group_id = record->text_group_id;
    void* argv[] = {&text_group_id};
    renderer_call(record->renderer.text_group_destroy, nullptr, argv);
    button_destroy_all(record);
    map_clear_free(&record->buttons);
}

button* button_create(glob* record, const char* text, float x, float y, float width, float height)
{
    return button_create_styled(record, text, x, y, width, height, k_default_style);
}

button* button_create_styled(glob* record, const char* text, float x, float y, float width, float height,
                             const button_style& style)
{
    button* b = static_cast<button*>(memory_calloc(1, sizeof(button)));
    if (b == nullptr) {
        report_no_memory();
        return nullptr;
    }
    element_constructor(record, &b->base, button_destructor, x, y, width, height);
    /* A button is made whole or not at all; a half-made one goes as every
     * button goes. Each renderer object gets its place in the element's
     * lists before it is made, so the teardown reaches all there are. */
    tarrow::scope_guard discard([b] {
        report_no_memory();
        element_destroy(&b->base);
    });
    const renderer_services& renderer = record->renderer;

    if (text != nullptr) {
        b->text = utf8_to_wide(text); /* the menu file is UTF-8; a bad sequence shows as U+FFFD */
        text_ref* ref = b->text != nullptr ? element_add_text(&b->base, record->text_group_id, 0) : nullptr;
        if (ref == nullptr) {
            return nullptr;
        }
        uint32_t text_group_id = record->text_group_id;
        char centred = 1;
        float text_x = x;
        float text_y = y + 0.02f; /* the caption sits a little above the centre, deliberately */
        void* argv[] = {&text_group_id, &centred, &text_x, &text_y, b->text};
        renderer_call(renderer.text_create, &b->text_id, argv);
        ref->text_id = b->text_id;
    }

    uint32_t* shapes = element_add_shapes(&b->base, 0);
    if (shapes == nullptr) {
        return nullptr;
    }
    renderer_call(renderer.shapes_2d_begin, nullptr, nullptr);
    float x1 = x - width * 0.5f;
    float y1 = y - height * 0.5f;
    float x2 = x + width * 0.5f;
    float y2 = y + height * 0.5f;
    uint32_t colour = k_box_colour;
    void* box_argv[] = {&x1, &y1, &x2, &y2, &colour};
    renderer_call(renderer.box_2d, nullptr, box_argv);
    renderer_call(renderer.shapes_2d_end, &b->shape_collection_id, nullptr);
    *shapes = b->shape_collection_id;

    /* The state looks are drawn when their state first comes, then shown or
     * hidden as the state changes: most buttons of a menu are never
     * focused, hovered or pressed, and a thousand buttons' looks held
     * unseen took megabytes. */
    b->style = style;
    b->state_shown = STATE_COUNT;
    b->base.on_visibility = refresh_state;

    if (map_insert(&record->buttons, b->base.id, b) == 0) {
        return nullptr;
    }
    discard.dismiss();
    return b;
}

void button_destructor(element* e)
{
    button* b = reinterpret_cast<button*>(e);
    map_erase(&e->record->buttons, e->id);
    free_string(b->text);
    b->text = nullptr;
    free_string(b->name);
    b->name = nullptr;
    for (uint32_t& id : b->state_shapes) {
        if (id != 0) {
            call_with_id(e->record->renderer.shapes_2d_destroy, id);
            id = 0;
        }
    }
    e->on_visibility = nullptr;
    if (e->action_service != nullptr) {
        release_arguments(e->record, e->action_service, e->action_arguments);
        e->action_service = nullptr;
        e->action_arguments = nullptr;
    }
}

void button_destroy(button* b) { element_destroy(&b->base); }

void button_destroy_all(glob* record)
{
    while (record->buttons.count > 0) {
        button_destroy(static_cast<button*>(map_get_any(&record->buttons)));
    }
}

button* button_collision(glob* record, button* b, float x, float y)
{
    if (b != nullptr && b->base.visible != 0) {
        return contains(b, x, y) ? b : nullptr;
    }
    for (uint32_t i = 0; i < record->buttons.count; ++i) {
        button* candidate = static_cast<button*>(record->buttons.data[i].value);
        if (candidate->base.visible != 0 && contains(candidate, x, y)) {
            return candidate;
        }
    }
    return nullptr;
}

void button_refresh_state(button* b)
{
    const glob* record = b->base.record;
    const nav_input& nav = record->nav;
    const uint32_t id = b->base.id;
    uint8_t wanted = STATE_COUNT;
    if (b->base.visible != 0) {
        if (nav.primary_held != 0 && nav.pressed_id == id && nav.hover_id == id) {
            wanted = STATE_PRESSED;
        } else if (nav.hover_id == id) {
            wanted = STATE_HOVER;
        } else if (b->focused != 0 && nav.keys_used != 0) {
            wanted = STATE_FOCUS;
        }
    }
    if (wanted == b->state_shown) {
        return;
    }
    if (b->state_shown < STATE_COUNT && b->state_shapes[b->state_shown] != 0) {
        call_with_id(record->renderer.shapes_2d_hide, b->state_shapes[b->state_shown]);
    }
    if (wanted < STATE_COUNT && b->state_shapes[wanted] == 0) {
        /* Drawn visible (0 when the look draws nothing, or the renderer had
         * no memory for it: tried again when the state next comes). */
        const element& e = b->base;
        b->state_shapes[wanted] = style_draw(e.record, b->style.looks[wanted], e.x, e.y, e.width, e.height);
    } else if (wanted < STATE_COUNT) {
        call_with_id(record->renderer.shapes_2d_show, b->state_shapes[wanted]);
    }
    b->state_shown = wanted;
}

void button_refresh_id(glob* record, uint32_t id)
{
    if (id != 0) {
        if (button* b = static_cast<button*>(map_find(&record->buttons, id)); b != nullptr) {
            button_refresh_state(b);
        }
    }
}

void binding_call(glob* record, service* svc, void** arguments)
{
    click_dispatch call = {arguments, false, record->dispatch};
    record->dispatch = &call;
    svc->exec(svc, nullptr, call.arguments);
    record->dispatch = call.outer;
    if (call.orphaned && !in_use(call.outer, call.arguments)) {
        dynamic_call_destroy_argument_vector(svc->type_info, call.arguments);
    }
}

void binding_release(glob* record, service* svc, void** arguments)
{
    if (svc != nullptr && arguments != nullptr) {
        release_arguments(record, svc, arguments);
    }
}

void button_activate(glob* record, uint32_t hit_id)
{
    const button* hit = static_cast<const button*>(map_find(&record->buttons, hit_id));
    if (hit == nullptr) {
        return;
    }
    /* Listeners get a copy of the id: the button may not outlive them. */
    uint32_t id = hit_id;
    if (record->evt_button_clicked != nullptr) {
        void* clicked_argv[] = {&id};
        event_fire(record->evt_button_clicked, clicked_argv);
    }
    hit = static_cast<const button*>(map_find(&record->buttons, hit_id));
    if (hit == nullptr || hit->base.action_service == nullptr) {
        return;
    }
    binding_call(record, hit->base.action_service, hit->base.action_arguments);
}

void on_mouse_clicked(event* e, void** argv)
{
    char mask = 0;
    double click_x = 0.0;
    double click_y = 0.0;
    if (e == nullptr || !argument_read(e, argv, 1, click_x) || !argument_read(e, argv, 2, click_y)) {
        return;
    }
    (void)argument_read(e, argv, 0, mask);
    glob* record = glob_get(e->owner->game);
    if (record == nullptr || record->started == 0) {
        return;
    }
    const float x = static_cast<float>(click_x);
    const float y = static_cast<float>(click_y);
    const button* hit = button_collision(record, nullptr, x, y);
    nav_input& nav = record->nav;
    if (nav.press_seen == 0) {
        /* No press was ever seen (a peer that reports releases only): every
         * release of any mouse button is a click where it lands. */
        if (hit != nullptr) {
            button_activate(record, hit->base.id);
        }
        return;
    }
    /* The mask holds the buttons still down: the primary one was released
     * when its bit is clear and a press of it was armed. */
    if ((mask & 1) != 0 || nav.pressed_id == 0) {
        return;
    }
    const uint32_t pressed = nav.pressed_id;
    nav.pressed_id = 0;
    nav.primary_held = 0;
    button_refresh_id(record, pressed);
    if (nav_pair(pressed, hit != nullptr ? hit->base.id : 0) == PAIR_CLICK) {
        button_activate(record, pressed);
    }
}
